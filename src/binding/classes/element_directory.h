// @brief The JavaScript `ElementDirectory` class: the `element` subdirectory of a resource
// directory, which holds the element JSON files.
#pragma once

#include "binding/call/call_frame.h"
#include "binding/classes/resource_directory.h"
#include "binding/objects/wrapping.h"
#include "utils/uri/uri.h"

namespace quorvel::binding {

struct ElementDirectoryRecord {
  static constexpr const ClassInfo& kClass = kElementDirectoryClass;
  utils::uri::Uri uri;
  ParentRef<ResourceDirectoryRecord> resourceDirectory;
};

}  // namespace quorvel::binding
