// @brief The JavaScript `ElementJsonFile` class: one `.json` file of an element directory and
// its text as last read.
#pragma once

#include "binding/call/call_frame.h"
#include "binding/classes/element_directory.h"
#include "binding/objects/wrapping.h"
#include "files/element_json_file.h"
#include "utils/uri/uri.h"

namespace quorvel::binding {

struct ElementJsonFileRecord {
  static constexpr const ClassInfo& kClass = kElementJsonFileClass;
  files::ElementJsonFile file;
  utils::uri::Uri uri;
  ParentRef<ElementDirectoryRecord> elementDirectory;
};

}  // namespace quorvel::binding
