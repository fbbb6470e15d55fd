#include "utils/fs/file_system.h"

#include "utils/utf8.h"

namespace quorvel::utils::fs {

bool isQueryablePath(std::string_view path) noexcept {
  return !path.empty() && path.front() == '/' && path.find('\0') == std::string_view::npos;
}

EntryType typeOf(const std::string& path) noexcept {
  if (!isQueryablePath(path)) return EntryType::Unknown;
  return platform::typeOf(path);
}

std::string readTextFile(const std::string& path) {
  std::string content;
  if (!isQueryablePath(path)) return content;
  if (platform::readRegularFile(path, content) != platform::ReadResult::Done ||
      !utf8::isValid(content)) {
    return {};
  }
  return content;
}

DirectoryListing::DirectoryListing(const std::string& path) noexcept {
  if (isQueryablePath(path)) directory_ = platform::Directory::open(path);
}

DirectoryListing::~DirectoryListing() = default;

bool DirectoryListing::next(Entry& entry) {
  if (!directory_.isOpen()) return false;
  // The whole listing is read at the first call: one system call for most directories.
  if (next_ == 0 && listing_.size() == 0) listing_.append(directory_);
  while (next_ < listing_.size()) {
    const platform::Listing::Entry record = listing_.at(next_);
    next_ = record.next;
    const std::string_view name = record.name;
    if (name == "." || name == "..") continue;
    entry.name = name;
    entry.type =
        record.type == EntryType::Unknown ? directory_.entryType(name.data()) : record.type;
    return true;
  }
  return false;
}

}  // namespace quorvel::utils::fs
