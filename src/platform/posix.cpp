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

namespace {

// `size` bytes of fresh zeroed pages, as the system gives them.
void* mapFresh(std::size_t size) noexcept {
  void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

#ifdef MADV_HUGEPAGE
// `length` bytes (a multiple of the page size) starting on a multiple of `alignment` (a
// power of two), with huge pages asked for where the system has them on request.
void* mapAligned(std::size_t length, std::size_t alignment) noexcept {
  // Room for the alignment, to cut an aligned stretch out of it.
  void* mapped = ::mmap(nullptr, length + alignment, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + alignment - 1) & ~(alignment - 1);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + length + alignment;
  if (end > aligned + length) {
    ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  }
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}
#endif

}  // namespace

void* mapPages(std::size_t size) noexcept {
#ifdef MADV_HUGEPAGE
  // A block that spans whole huge pages starts on one: one fault, or one step of a prefault,
  // per 2 MiB instead of one per small page, which costs about a microsecond. The tail past
  // the last whole huge page stays in small pages.
  if (size >= kHugePageBytes) {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return mapAligned((size + page - 1) & ~(page - 1), kHugePageBytes);
  }
#endif
  return mapFresh(size);
}

void unmapPages(void* pages, std::size_t size) noexcept {
  if (pages != nullptr) ::munmap(pages, size);
}

void* allocatePages(std::size_t size) noexcept {
  return mapFresh(size);
}

void releasePages(void* pages, std::size_t size) noexcept {
  unmapPages(pages, size);
}

}  // namespace quorvel::platform
