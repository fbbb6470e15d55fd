// @brief The JavaScript `Project` class: an application project below a workspace folder,
// with its build profile as last read.
#pragma once

#include "binding/call/call_frame.h"
#include "binding/classes/project_detector.h"
#include "binding/objects/wrapping.h"
#include "project/project.h"

namespace quorvel::binding {

struct ProjectRecord : project::Project {
  static constexpr const ClassInfo& kClass = kProjectClass;
  ParentRef<ProjectDetectorRecord> projectDetector;
};

}  // namespace quorvel::binding
