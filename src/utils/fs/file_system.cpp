#include "utils/fs/file_system.h"

#include "utils/utf8.h"

namespace quorvel::utils::fs {

namespace {

// Files from this size on are read into memory faulted in ahead.
constexpr std::size_t kFaultedAtOnce = std::size_t{1} << 20;

}  // namespace

bool isQueryablePath(std::string_view path) noexcept {
  return !path.empty() && path.front() == '/' && path.find('\0') == std::string_view::npos;
}

EntryType typeOf(const std::string& path) noexcept {
  if (!isQueryablePath(path)) return EntryType::Unknown;
  return platform::typeOf(path);
}

FileText readTextFile(const std::string& path, TextRead& outcome, Utf8Check check) {
  outcome = TextRead::Unreadable;
  if (!isQueryablePath(path)) return {};
  platform::RegularFile file;
  switch (file.open(path)) {
    case platform::OpenResult::Opened:
      break;
    case platform::OpenResult::NotRegular:
      outcome = TextRead::NotRegularFile;
      return {};
    default:
      return {};
  }

  // Read straight into the result, sized for what the system reports and one byte more, so
  // that a file of that size takes one read. The size is only a hint: the file may have
  // changed since, and some report none.
  FileText content;
  std::size_t used = 0;
  const std::size_t hint = file.sizeHint();
  const std::size_t expected = hint > 0 ? hint + 1 : 4096;
  content.reserve(expected);
  // A large file's room is fresh memory: faulted in at once rather than page by page.
  if (expected >= kFaultedAtOnce) platform::prefault(content.data(), expected);
  content.resize(expected);
  for (;;) {
    if (used == content.size()) content.resize(2 * content.size());
    std::size_t got = 0;
    if (!file.read(content.data() + used, content.size() - used, got)) return {};
    if (got == 0) break;
    used += got;
    // Exactly the size the system reported, of the one byte more asked for: the end, without
    // the read that would find it. A file that has grown since gives that byte too.
    if (hint > 0 && used == hint) break;
  }
  content.resize(used);
  if (check == Utf8Check::ByRead && !utf8::isValid(content)) {
    outcome = TextRead::NotUtf8;
    return {};
  }
  outcome = TextRead::Read;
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
