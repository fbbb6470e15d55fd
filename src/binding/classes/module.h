// @brief The JavaScript `Module` class: a module of a project, with its name and its build
// profile as last read.
#pragma once

#include "binding/call/call_frame.h"
#include "binding/classes/project.h"
#include "binding/objects/wrapping.h"
#include "module/module.h"

namespace quorvel::binding {

struct ModuleRecord : module::Module {
  static constexpr const ClassInfo& kClass = kModuleClass;
  ParentRef<ProjectRecord> project;
};

}  // namespace quorvel::binding
