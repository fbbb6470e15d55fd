// @brief The few file-system queries the module makes. Nothing here writes, and nothing
// reports an error: a path that cannot be read is simply absent. Every query first passes
// its path through isQueryablePath: a path that fails it names nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "utils/memory/large_allocator.h"

namespace quorvel::utils::fs {

using platform::EntryType;

// Whether `path` may be handed to the operating system: absolute and free of NUL bytes.
// The system would cut a path at its first NUL and read an empty or relative one against
// the process's working directory, so either would name something other than it says.
[[nodiscard]] bool isQueryablePath(std::string_view path) noexcept;

// Type of the entry at `path`, following symbolic links; Unknown when it cannot be queried.
[[nodiscard]] EntryType typeOf(const std::string& path) noexcept;
[[nodiscard]] inline bool isDirectory(const std::string& path) noexcept {
  return typeOf(path) == EntryType::Directory;
}
[[nodiscard]] inline bool isRegularFile(const std::string& path) noexcept {
  return typeOf(path) == EntryType::Regular;
}

// A file's text: a large one is memory of its own, given back to the system with it.
using FileText = memory::LargeBasicString<char>;

// How a read of a text file went: the text, or why it is empty.
enum class TextRead : std::uint8_t { Read, NotRegularFile, Unreadable, NotUtf8 };

// Who makes sure that a text read is UTF-8: the read, or a caller whose own reading of the
// text refuses every byte that is not (as the JSON5 reader does), and so spares a pass.
enum class Utf8Check : std::uint8_t { ByRead, ByCaller };

// The whole content of the regular file at `path` (links followed) when it is valid UTF-8
// (or, under Utf8Check::ByCaller, whatever it holds); the empty text otherwise, and in
// `outcome` why. FIFOs, sockets and devices are never read: opening one must neither block
// nor hand back an endless stream.
[[nodiscard]] FileText readTextFile(const std::string& path, TextRead& outcome,
                                    Utf8Check check = Utf8Check::ByRead);
[[nodiscard]] inline FileText readTextFile(const std::string& path,
                                           Utf8Check check = Utf8Check::ByRead) {
  TextRead outcome;
  return readTextFile(path, outcome, check);
}

// The entries of one directory in the order the system lists them, without "." and "..".
// Entry types come from the listing where the file system reports them; otherwise from
// the entry's own metadata (links not followed).
class DirectoryListing {
 public:
  explicit DirectoryListing(const std::string& path) noexcept;
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  [[nodiscard]] bool isOpen() const noexcept { return directory_.isOpen(); }

  struct Entry {
    std::string_view name;  // valid until the next call of next()
    EntryType type;         // Unknown when it cannot be determined
  };
  // The next entry, or false at the end of the listing (or on a read error).
  bool next(Entry& entry);

 private:
  platform::Directory directory_;
  platform::Listing listing_;
  std::size_t next_ = 0;
};

}  // namespace quorvel::utils::fs
