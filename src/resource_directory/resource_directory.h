// @brief The resource directories directly inside a resource root: `base`, `rawfile`,
// `resfile`, and every directory named by qualifiers (zh_CN, dark, mcc460_mnc00-phone, ...).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "utils/json/json_document.h"

namespace quorvel::resource_directory {

// One of the fixed names, or a name whose qualifier analysis yields something.
[[nodiscard]] bool isResourceDirectoryName(std::string_view name);

// The paths (root joined with the name) of the resource directories in `root`, in listing
// order. Links are never followed: a link to a directory is not a resource directory here.
// An unlistable root gives nothing.
[[nodiscard]] std::vector<std::string> listResourceDirectories(const std::string& root);

// What the directory's name means: the JSON string of a fixed name, otherwise an array of
// {"qualifier_type", "qualifier_value"} objects (empty when the name is not a qualifier name).
// `fsPath` is the directory's file-system path as bytes.
[[nodiscard]] utils::json::JsonDocument qualifiersOf(std::string_view fsPath);

}  // namespace quorvel::resource_directory
