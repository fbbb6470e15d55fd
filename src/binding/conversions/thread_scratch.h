// @brief What a thread keeps for the conversions from one call to the next: the module's own
// JSON decoder and instance factory, each compiled once per environment (json_decoder.h,
// instance_factory.h), and the object shapes the decoder holds templates for. Each
// JavaScript environment runs on its own thread, so environments never share it.
#pragma once

#include "binding/conversions/json_tape.h"
#include "binding/objects/strong_ref.h"

namespace quorvel::binding {

struct ThreadScratch {
  StrongRef jsonDecoder;
  JsonShapeRegistry jsonShapes;
  StrongRef instanceFactory;

  static ThreadScratch& current();
  // Drops it all: the environment that owns the functions is going away.
  void clear() noexcept;
};

}  // namespace quorvel::binding
