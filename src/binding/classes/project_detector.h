// @brief The JavaScript `ProjectDetector` class: the workspace folder a host has open, the
// root of every object tree.
#pragma once

#include "binding/call/call_frame.h"
#include "binding/objects/wrapping.h"
#include "utils/uri/uri.h"

namespace quorvel::binding {

struct ProjectDetectorRecord {
  static constexpr const ClassInfo& kClass = kProjectDetectorClass;
  utils::uri::Uri workspaceFolder;
};

}  // namespace quorvel::binding
