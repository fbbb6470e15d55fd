// @brief The platform layer: the only code that calls the operating system. Three backends
// implement it: Linux (getdents64 listings), portable POSIX (readdir, for macOS and the BSDs,
// also built on Linux to be tested) and Windows (wide-character Win32 calls).
//
// Paths are the module's own: bytes beginning with `/`, `/` the only separator, not
// necessarily UTF-8. On Windows they begin with a drive (`/C:/w/x` is C:\w\x) and a path
// without one names nothing; names listed there come back as WTF-8. Nothing here writes,
// and nothing reports why something failed: what cannot be read is absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quorvel::platform {

enum class EntryType : std::uint8_t { Unknown, Directory, Regular, Symlink, Other };

// The type of what `path` names, links followed; Unknown when it cannot be queried. A
// Windows reparse point counts as a link.
[[nodiscard]] EntryType typeOf(const std::string& path) noexcept;

// What opening a file to read it found.
enum class OpenResult : std::uint8_t { Opened, Missing, NotRegular, Failed };

// An open regular file, read from start to end.
class RegularFile {
 public:
  RegularFile() noexcept = default;
  ~RegularFile() { close(); }
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // Opens `path` (links followed) when it is a regular file. Opening never blocks, so a FIFO
  // without writer or a device is refused, not waited on.
  [[nodiscard]] OpenResult open(const std::string& path) noexcept;
  void close() noexcept;
  // The size the system reported at the open: only a hint, since the file may change; 0 when
  // it has none.
  [[nodiscard]] std::size_t sizeHint() const noexcept;
  // Reads up to `size` bytes into `into`, setting `got` (0 at the end); false on a failure.
  [[nodiscard]] bool read(char* into, std::size_t size, std::size_t& got) noexcept;

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;  // a descriptor, or a Windows HANDLE
#ifndef _WIN32
  std::size_t size_ = 0;  // what the test of the type at open reported
#endif
};

// An open directory, listed and descended into without following links.
class Directory {
 public:
  Directory() noexcept = default;
  ~Directory() { close(); }
  Directory(Directory&& other) noexcept;
  Directory& operator=(Directory&& other) noexcept;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // The directory at `path`, a link followed; not open when there is none.
  [[nodiscard]] static Directory open(const std::string& path) noexcept;
  // The subdirectory `name` (one component, NUL-terminated: names from a Listing are) of
  // this one, never through a link.
  [[nodiscard]] Directory openChild(const char* name) const noexcept;
  [[nodiscard]] bool isOpen() const noexcept { return handle_ != kClosed; }
  void close() noexcept;
  // The type of the entry `name` of this directory, a link not followed.
  [[nodiscard]] EntryType entryType(const char* name) const noexcept;

 private:
  friend class Listing;
  friend class LeafProbe;
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;  // a descriptor, or a Windows HANDLE
#ifdef _WIN32
  std::u16string path_;  // the native path: Win32 opens nothing relative to a handle
#endif
};

// Tells, from their metadata alone, the subdirectories that a walk below one root need not
// list: those that certainly hold no subdirectory and no entry of a given name. It tells only
// where the file system counts a directory's subdirectories in its links (on Linux: ext4,
// XFS and tmpfs) and only on the root's own device; elsewhere it never does, and every
// directory is listed.
class LeafProbe {
 public:
  explicit LeafProbe(const Directory& root) noexcept;

  // Whether the subdirectory `name` of `parent` certainly holds neither a subdirectory nor
  // an entry called `entry` (both one component, NUL-terminated); false where the system
  // cannot show it, which says nothing of what is there.
  [[nodiscard]] bool holdsNeither(const Directory& parent, const char* name,
                                  const char* entry) const noexcept;

 private:
  std::uint64_t device_ = 0;
  bool countsSubdirectories_ = false;
};

// The entries of listed directories, one record after another in a buffer that only grows,
// so that a walk keeps the listings of every directory on its stack without copying them.
// The records are in the backend's own form, read back with `at`.
class Listing {
 public:
  Listing() = default;
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  // Appends the records of `directory`'s entries in the order the system lists them ("." and
  // ".." among them where the system lists them). A listing that fails part-way keeps what
  // was read before the failure. An open directory is listed once: a second append of it
  // adds nothing.
  void append(const Directory& directory);

  struct Entry {
    std::string_view name;  // followed by a NUL; valid until the next append
    EntryType type;         // Unknown where the listing does not say
    std::size_t next;       // offset of the following record
  };
  [[nodiscard]] Entry at(std::size_t offset) const noexcept;

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  void truncate(std::size_t size) noexcept { size_ = size; }

 private:
  char* reserveTail(std::size_t n);
  void commit(std::size_t n) noexcept { size_ += n; }
  // Appends one record of the backend-neutral form that `at` reads where the system's own
  // records are not kept as they are.
  void appendRecord(std::string_view name, EntryType type);

  std::unique_ptr<char[]> data_;  // not zeroed: the system writes it
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Asks the system to back the whole pages inside [begin, begin + size) for writing now, one
// call instead of one fault per page. Does nothing where the system cannot.
void prefault(void* begin, std::size_t size) noexcept;

// The huge pages that mapPages asks for where the system backs memory with them on request.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// `size` bytes of fresh zeroed pages; nullptr when the system has none. A block of
// kHugePageBytes or more starts on a huge-page boundary and asks for huge pages. Given back
// with unmapPages, of the same `size`.
[[nodiscard]] void* mapPages(std::size_t size) noexcept;
void unmapPages(void* pages, std::size_t size) noexcept;

// `size` bytes (a multiple of the page size) of fresh zeroed memory, in small pages; nullptr
// when the system has none. For memory a parse takes by the hundred megabytes: huge pages
// come from whole free 2 MiB runs, which a virtual machine that returns idle memory to its
// host must first fetch back, and a parse's hundred megabytes of them took half as long again
// after a pause. Given back with releasePages.
[[nodiscard]] void* allocatePages(std::size_t size) noexcept;
void releasePages(void* pages, std::size_t size) noexcept;

#ifdef _WIN32
// Whether the executable of the process exports the function `name`: a library whose imports
// from it are bound when first called can call that function only then.
[[nodiscard]] bool executableExports(const char* name) noexcept;
#endif

}  // namespace quorvel::platform
