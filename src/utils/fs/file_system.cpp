#include "utils/fs/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "utils/prefault.h"
#include "utils/utf8.h"

namespace quorvel::utils::fs {

namespace {

// Files from this size on are read into memory faulted in ahead.
constexpr std::size_t kFaultedAtOnce = std::size_t{1} << 20;

EntryType fromMode(mode_t mode) noexcept {
  if (S_ISDIR(mode)) return EntryType::Directory;
  if (S_ISREG(mode)) return EntryType::Regular;
  if (S_ISLNK(mode)) return EntryType::Symlink;
  return EntryType::Other;
}

EntryType fromDirentType(unsigned char type) noexcept {
  switch (type) {
    case DT_DIR:
      return EntryType::Directory;
    case DT_REG:
      return EntryType::Regular;
    case DT_LNK:
      return EntryType::Symlink;
    case DT_UNKNOWN:
      return EntryType::Unknown;
    default:
      return EntryType::Other;
  }
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  [[nodiscard]] int get() const noexcept { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool isQueryablePath(std::string_view path) noexcept {
  return !path.empty() && path.front() == '/' && path.find('\0') == std::string_view::npos;
}

EntryType typeOf(const std::string& path) noexcept {
  if (!isQueryablePath(path)) return EntryType::Unknown;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return EntryType::Unknown;
  return fromMode(st.st_mode);
}

std::string readTextFile(const std::string& path) {
  if (!isQueryablePath(path)) return {};
  // O_NONBLOCK keeps open() of a FIFO without writer from blocking; the fstat test below
  // then refuses anything that is not a regular file.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return {};
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};

  // Read straight into the result, sized for what fstat reports and one byte more, so that
  // a file of that size takes one read and the read that finds the end. The size is only a
  // hint: the file may have changed since, and some report none.
  std::string content;
  std::size_t used = 0;
  const std::size_t expected = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096;
  content.reserve(expected);
  // A large file's room is fresh memory: faulted in at once rather than page by page.
  if (expected >= kFaultedAtOnce) utils::prefault(content.data(), expected);
  content.resize(expected);
  for (;;) {
    if (used == content.size()) content.resize(2 * content.size());
    const ssize_t n = ::read(fd.get(), content.data() + used, content.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    used += static_cast<std::size_t>(n);
  }
  content.resize(used);
  if (!utf8::isValid(content)) return {};
  return content;
}

DirectoryListing::DirectoryListing(const std::string& path) noexcept
    : dir_(isQueryablePath(path) ? ::opendir(path.c_str()) : nullptr) {}

DirectoryListing::~DirectoryListing() {
  if (dir_ != nullptr) ::closedir(dir_);
}

bool DirectoryListing::next(Entry& entry) noexcept {
  if (dir_ == nullptr) return false;
  for (;;) {
    const dirent* d = ::readdir(dir_);
    if (d == nullptr) return false;
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    entry.name = std::string_view(name);
    entry.type = fromDirentType(d->d_type);
    if (entry.type == EntryType::Unknown) {
      struct stat st;
      if (::fstatat(::dirfd(dir_), name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        entry.type = fromMode(st.st_mode);
      }
    }
    return true;
  }
}

}  // namespace quorvel::utils::fs
