// @brief The JavaScript `ResourceDirectory` class: one directory directly inside a resource
// root that holds resources (base, rawfile, resfile, or a qualifier directory).
#pragma once

#include "binding/call/call_frame.h"
#include "binding/classes/resource.h"
#include "binding/objects/wrapping.h"
#include "utils/uri/uri.h"

namespace quorvel::binding {

struct ResourceDirectoryRecord {
  static constexpr const ClassInfo& kClass = kResourceDirectoryClass;
  utils::uri::Uri uri;
  ParentRef<ResourceRecord> resource;
};

}  // namespace quorvel::binding
