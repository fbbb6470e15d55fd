// @brief The JavaScript `Module` class: a module of a project, with its name and its build
// profile as last read.
#pragma once

#include "binding/classes/project.h"
#include "binding/frame.h"
#include "module/module.h"

namespace quorvel::binding {

struct ModuleRecord : module::Module {
  static constexpr const ClassInfo& kClass = kModuleClass;
  ParentRef<ProjectRecord> project;
};

}  // namespace quorvel::binding
