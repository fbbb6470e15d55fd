// @brief The `element` subdirectory of a resource directory, found by its exact name.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::element_directory {

// `resourceDirFsPath`, one '/' unless it is empty or ends with '/', then "element". The
// result is not cleaned, so it keeps whatever the resource directory's path spelled.
[[nodiscard]] std::string elementDirectoryPath(std::string_view resourceDirFsPath);

// Whether `fsPath` names a directory, following symbolic links; false when it cannot be
// queried.
[[nodiscard]] bool isElementDirectory(const std::string& fsPath) noexcept;

}  // namespace quorvel::element_directory
