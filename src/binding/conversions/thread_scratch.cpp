#include "binding/conversions/thread_scratch.h"

namespace quorvel::binding {

namespace {

thread_local ThreadScratch scratch;

}  // namespace

ThreadScratch& ThreadScratch::current() {
  return scratch;
}

void ThreadScratch::clear() noexcept {
  jsonDecoder.reset();
  jsonShapes = {};
  instanceFactory.reset();
}

}  // namespace quorvel::binding
