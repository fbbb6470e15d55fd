/*
 * Builds the element directory's path by joining strings alone, and separately asks the file
 * system whether a path is a directory.
 */
#include "element_directory/element_directory.h"

#include "utils/fs/file_system.h"
#include "utils/uri/path.h"

namespace quorvel::element_directory {

std::string elementDirectoryPath(std::string_view resourceDirFsPath) {
  return utils::uri::joinPath(resourceDirFsPath, "element");
}

bool isElementDirectory(const std::string& fsPath) noexcept {
  return utils::fs::isDirectory(fsPath);
}

}  // namespace quorvel::element_directory
