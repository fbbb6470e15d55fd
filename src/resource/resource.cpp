/*
 * Makes a resource root of a path only when a directory exists there, and hands the search for
 * configured roots to the product module.
 */
#include "resource/resource.h"

#include "utils/fs/file_system.h"

namespace quorvel::resource {

using utils::uri::Uri;

std::optional<Resource> Resource::fromPath(std::string_view path) {
  Uri uri = Uri::file(path);
  // Tests the path the Uri yields, not the argument, so the check and the stored Uri agree.
  if (!utils::fs::isDirectory(uri.fsPathBytes())) return std::nullopt;
  return Resource{std::move(uri)};
}

product::ProductDirectories resourceRootCandidates(const utils::json::JsonValue& config,
                                                   std::string_view moduleDirectory,
                                                   std::string_view productName) {
  return product::directoriesOf(config, moduleDirectory, productName,
                                product::DirectoryKind::Resource);
}

}  // namespace quorvel::resource
