// @brief The JavaScript `Product` class: one build target of a module. It keeps no copy of
// the profile and reads its module's at every call.
#pragma once

#include <string>

#include "binding/call/call_frame.h"
#include "binding/classes/module.h"
#include "binding/objects/wrapping.h"

namespace quorvel::binding {

struct ProductRecord {
  static constexpr const ClassInfo& kClass = kProductClass;
  std::string name;
  ParentRef<ModuleRecord> module;
};

}  // namespace quorvel::binding
