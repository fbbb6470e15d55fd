#include "files/element_json_file.h"

#include "utils/fs/file_system.h"
#include "utils/uri/path.h"
#include "utils/utf8.h"

namespace quorvel::files {

namespace {

constexpr std::string_view kSuffix = ".json";

// The part after the last '.'; a leading '.' with no other starts a hidden name, not an
// extension.
std::optional<std::string_view> extensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace

std::optional<ElementJsonFile> ElementJsonFile::fromPath(std::string_view fsPath) {
  if (!fsPath.ends_with(kSuffix)) return std::nullopt;
  const std::string path(fsPath);
  if (!utils::fs::isRegularFile(path)) return std::nullopt;
  ElementJsonFile file{nullptr, utils::fs::TextRead::Read};
  file.reload(path);
  return file;
}

std::optional<ElementJsonFile> ElementJsonFile::fromListedPath(std::string_view fsPath) {
  if (!fsPath.ends_with(kSuffix)) return std::nullopt;
  const std::string path(fsPath);
  ElementJsonFile file{nullptr, utils::fs::TextRead::Read};
  file.reload(path);
  // A file that cannot be opened is still one when it is a regular file, as fromPath says.
  if (file.contentRead == utils::fs::TextRead::NotRegularFile ||
      (file.contentRead == utils::fs::TextRead::Unreadable && !utils::fs::isRegularFile(path))) {
    return std::nullopt;
  }
  return file;
}

void ElementJsonFile::reload(const std::string& fsPath) {
  content =
      std::make_shared<const utils::fs::FileText>(utils::fs::readTextFile(fsPath, contentRead));
}

std::vector<std::string> listElementJsonFiles(const std::string& dirFsPath) {
  std::vector<std::string> paths;
  utils::fs::DirectoryListing listing(dirFsPath);
  utils::fs::DirectoryListing::Entry entry;
  while (listing.next(entry)) {
    if (entry.type != utils::fs::EntryType::Regular) continue;
    if (extensionOf(entry.name) != "json") continue;
    paths.push_back(utils::utf8::toTextLossy(utils::uri::joinPath(dirFsPath, entry.name)));
  }
  return paths;
}

}  // namespace quorvel::files
