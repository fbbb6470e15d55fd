// What the Linux and the portable POSIX backends share: everything but the listing.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/platform.h"
#include "platform/posix_types.h"

namespace quorvel::platform {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

}  // namespace

EntryType typeOf(const std::string& path) noexcept {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return EntryType::Unknown;
  return typeOfMode(st.st_mode);
}

OpenResult RegularFile::open(const std::string& path) noexcept {
  close();
  // O_NONBLOCK keeps open() of a FIFO without writer from blocking; the fstat test below
  // then refuses anything that is not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? OpenResult::Missing : OpenResult::Failed;
  handle_ = fd;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    close();
    return OpenResult::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    close();
    return OpenResult::NotRegular;
  }
  size_ = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  return OpenResult::Opened;
}

void RegularFile::close() noexcept {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
  handle_ = kClosed;
  size_ = 0;
}

// A hint is all it is, so the size the open saw serves without asking again.
std::size_t RegularFile::sizeHint() const noexcept {
  return handle_ == kClosed ? 0 : size_;
}

bool RegularFile::read(char* into, std::size_t size, std::size_t& got) noexcept {
  got = 0;
  if (handle_ == kClosed) return false;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), into, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

Directory::Directory(Directory&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}

Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, kClosed);
  }
  return *this;
}

Directory Directory::open(const std::string& path) noexcept {
  Directory directory;
  const int fd = ::open(path.c_str(), kDirectoryFlags);
  if (fd >= 0) directory.handle_ = fd;
  return directory;
}

Directory Directory::openChild(const char* name) const noexcept {
  Directory child;
  if (!isOpen()) return child;
  const int fd = ::openat(static_cast<int>(handle_), name, kDirectoryFlags | O_NOFOLLOW);
  if (fd >= 0) child.handle_ = fd;
  return child;
}

void Directory::close() noexcept {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
  handle_ = kClosed;
}

EntryType Directory::entryType(const char* name) const noexcept {
  if (!isOpen()) return EntryType::Unknown;
  struct stat st;
  if (::fstatat(static_cast<int>(handle_), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return EntryType::Unknown;
  }
  return typeOfMode(st.st_mode);
}

void* mapPages(std::size_t size) noexcept {
  void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void unmapPages(void* pages, std::size_t size) noexcept {
  if (pages != nullptr) ::munmap(pages, size);
}

void* allocatePages(std::size_t size) noexcept {
  // Twice the size, to cut an aligned stretch out of it.
  void* mapped =
      ::mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + size - 1) & ~(size - 1);
  if (aligned > start) ::munmap(mapped, aligned - start);
  if (start + 2 * size > aligned + size) {
    ::munmap(reinterpret_cast<void*>(aligned + size), start + size - aligned);
  }
#ifdef MADV_HUGEPAGE
  // Where the system backs aligned memory with huge pages on request, one fault per 2 MiB.
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void releasePages(void* pages, std::size_t size) noexcept {
  if (pages != nullptr) ::munmap(pages, size);
}

}  // namespace quorvel::platform
