/*
 * Finds the calling thread's scratch and empties it in place.
 */
#include "binding/conversions/thread_scratch.h"

#include "platform/per_thread.h"

namespace quorvel::binding {

ThreadScratch& ThreadScratch::current() {
  return platform::perThread<ThreadScratch>();
}

void ThreadScratch::clear() noexcept {
  jsonDecoder.reset();
  // Shapes kept past the decoder would name templates a new one lacks.
  jsonShapes = {};
  instanceFactory.reset();
}

}  // namespace quorvel::binding
