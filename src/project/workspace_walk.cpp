#include "project/workspace_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "utils/fs/file_system.h"
#include "utils/uri/path.h"
#include "utils/utf8.h"

namespace quorvel::project {

namespace {

constexpr std::string_view kProfileName = "build-profile.json5";

// Descriptors held for the deepest directories on the walk's stack. Shallower ones are
// closed, so a deep tree cannot exhaust the process's descriptors, and reopened from the
// root if the walk climbs back to one that still has subdirectories to enter.
constexpr std::size_t kMaxOpenLevels = 64;
// Room offered to each getdents64 call; most directories are read in one call.
constexpr std::size_t kListingChunk = 32 * 1024;
// Longest relative path handed to one openat when a directory is reopened (below PATH_MAX).
constexpr std::size_t kMaxOpenPath = 4095;

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

class Descriptor {
 public:
  Descriptor() noexcept = default;
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  [[nodiscard]] int get() const noexcept { return fd_; }
  [[nodiscard]] bool isOpen() const noexcept { return fd_ >= 0; }
  void reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Raw getdents64 records of every directory on the stack, one directory after the other.
// Memory is not zeroed when it is offered to the kernel, which a std::vector would do.
class RecordArena {
 public:
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] const char* at(std::size_t offset) const noexcept { return data_.get() + offset; }

  char* reserveTail(std::size_t n) {
    if (capacity_ - size_ < n) {
      const std::size_t capacity = std::max(capacity_ * 2, size_ + n);
      std::unique_ptr<char[]> data(new char[capacity]);
      if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
      data_ = std::move(data);
      capacity_ = capacity;
    }
    return data_.get() + size_;
  }
  void commit(std::size_t n) noexcept { size_ += n; }
  void truncate(std::size_t n) noexcept { size_ = n; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct Record {
  std::string_view name;
  unsigned char type;
  std::size_t length;
};

Record recordAt(const char* p) noexcept {
  std::uint16_t length;
  std::memcpy(&length, p + offsetof(struct dirent64, d_reclen), sizeof length);
  unsigned char type;
  std::memcpy(&type, p + offsetof(struct dirent64, d_type), sizeof type);
  const char* name = p + offsetof(struct dirent64, d_name);
  const std::size_t room = length - offsetof(struct dirent64, d_name);
  return {std::string_view(name, ::strnlen(name, room)), type, length};
}

bool isExcludedName(std::string_view name) noexcept {
  if (name.empty()) return false;
  // A name that is not UTF-8 is never excluded, even when it begins with '.'.
  if (name[0] == '.') return utils::utf8::isValid(name);
  return name == "node_modules" || name == "oh_modules";
}

bool isExcludedPath(std::string_view path) noexcept {
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    if (isExcludedName(path.substr(i, end - i))) return true;
    i = end + 1;
  }
  return false;
}

unsigned char direntTypeOf(mode_t mode) noexcept {
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISREG(mode)) return DT_REG;
  return DT_UNKNOWN;
}

// The walk itself: one directory stack, whose listings lie one after the other in one arena.
class Walker {
 public:
  explicit Walker(std::vector<std::string>& found) noexcept : found_(found) {}

  void run(Descriptor root, std::string path) {
    path_ = std::move(path);
    push(std::move(root), path_.size());

    while (!levels_.empty()) {
      Level& top = levels_.back();
      if (top.cursor == top.end) {
        pop();
        continue;
      }
      const Record record = recordAt(arena_.at(top.cursor));
      top.cursor += record.length;
      const std::string_view name = record.name;
      // "." and ".." fall under the exclusion of names beginning with '.'.
      if (isExcludedName(name)) continue;

      unsigned char type = record.type;
      if (type == DT_UNKNOWN) {
        struct stat st;
        if (::fstatat(topDescriptor(), name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = direntTypeOf(st.st_mode);
      }
      if (type == DT_REG) {
        if (name == kProfileName) found_.push_back(path_);
      } else if (type == DT_DIR) {
        enter(name);
      }
    }
  }

 private:
  struct Level {
    Descriptor fd;      // closed while outside the window of open levels
    std::size_t begin;  // this directory's records in the arena
    std::size_t end;
    std::size_t cursor;
    std::size_t nameStart;   // this directory's name in path_
    std::size_t pathLength;  // path_ up to and including that name
  };

  // The descriptor of the directory being listed, reopened when it was closed.
  int topDescriptor() {
    const std::size_t index = levels_.size() - 1;
    Level& level = levels_[index];
    if (!level.fd.isOpen()) {
      level.fd = reopen(index);
      lowestOpen_ = index;
    }
    return level.fd.get();
  }

  // Opens the directory of `levels_[index]` again from the root. Components between are
  // directories the walk has just passed through; only the last one is refused as a link.
  Descriptor reopen(std::size_t index) const {
    const std::size_t start = levels_[1].nameStart;
    std::string_view rest(path_.data() + start, levels_[index].pathLength - start);
    int base = levels_.front().fd.get();
    Descriptor current;
    while (!rest.empty()) {
      std::size_t cut = rest.size();
      if (cut > kMaxOpenPath) {
        cut = rest.rfind('/', kMaxOpenPath);
        if (cut == std::string_view::npos || cut == 0) return {};
      }
      const std::string piece(rest.substr(0, cut));
      Descriptor next(::openat(base, piece.c_str(), kDirectoryFlags | O_NOFOLLOW));
      if (!next.isOpen()) return {};
      current = std::move(next);
      base = current.get();
      rest.remove_prefix(std::min(cut + 1, rest.size()));
    }
    return current;
  }

  // `name` lies in a listing record, where a NUL ends it.
  void enter(std::string_view name) {
    Descriptor fd(::openat(topDescriptor(), name.data(), kDirectoryFlags | O_NOFOLLOW));
    if (!fd.isOpen()) return;
    if (path_.back() != '/') path_.push_back('/');
    const std::size_t nameStart = path_.size();
    path_.append(name);
    push(std::move(fd), nameStart);
  }

  void push(Descriptor fd, std::size_t nameStart) {
    const std::size_t index = levels_.size();
    const std::size_t begin = arena_.size();
    readListing(fd.get());
    levels_.push_back({std::move(fd), begin, arena_.size(), begin, nameStart, path_.size()});
    if (index == 0) return;
    // Open non-root levels always form the range [lowestOpen_, top].
    if (lowestOpen_ > index - 1) lowestOpen_ = index;
    while (index - lowestOpen_ + 1 > kMaxOpenLevels) levels_[lowestOpen_++].fd.reset();
  }

  void pop() {
    arena_.truncate(levels_.back().begin);
    levels_.pop_back();
    if (!levels_.empty()) path_.resize(levels_.back().pathLength);
  }

  // A listing that fails part-way keeps the records read before the failure.
  void readListing(int fd) {
    for (;;) {
      char* tail = arena_.reserveTail(kListingChunk);
      const ssize_t n = ::getdents64(fd, tail, kListingChunk);
      if (n > 0) {
        arena_.commit(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        return;
      }
    }
  }

  std::vector<std::string>& found_;
  std::vector<Level> levels_;
  RecordArena arena_;
  std::string path_;
  std::size_t lowestOpen_ = 1;
};

std::vector<std::string> walkDirectory(const std::string& root) {
  std::vector<std::string> found;
  Descriptor fd(::open(root.c_str(), kDirectoryFlags));
  if (!fd.isOpen()) return found;
  std::string path = root;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  Walker(found).run(std::move(fd), std::move(path));
  return found;
}

}  // namespace

std::vector<std::string> walkWorkspace(std::string_view root) {
  std::vector<std::string> found;
  if (isExcludedPath(root)) return found;
  const std::string rootText(root);
  const utils::fs::EntryType type = utils::fs::typeOf(rootText);
  if (type == utils::fs::EntryType::Regular) {
    const std::size_t slash = root.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? root : root.substr(slash + 1);
    if (name == kProfileName) found.push_back(utils::uri::parentPath(root).value_or(""));
    return found;
  }
  if (type == utils::fs::EntryType::Directory) found = walkDirectory(rootText);
  return found;
}

}  // namespace quorvel::project
