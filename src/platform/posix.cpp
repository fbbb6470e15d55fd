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

class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int get() const noexcept { return fd_; }

 private:
  int fd_;
};

}  // namespace

EntryType typeOf(const std::string& path) noexcept {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return EntryType::Unknown;
  return typeOfMode(st.st_mode);
}

ReadResult readRegularFile(const std::string& path, std::string& content) {
  content.clear();
  // O_NONBLOCK keeps open() of a FIFO without writer from blocking; the fstat test below
  // then refuses anything that is not a regular file.
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return ReadResult::Failed;
  if (!S_ISREG(st.st_mode)) return ReadResult::NotRegular;

  // Read straight into the result, sized for what fstat reports and one byte more, so that
  // a file of that size takes one read and the read that finds the end. The size is only a
  // hint: the file may have changed since, and some report none.
  std::size_t used = 0;
  const std::size_t expected = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096;
  content.reserve(expected);
  // A large file's room is fresh memory: faulted in at once rather than page by page.
  if (expected >= kPrefaultedRead) prefault(content.data(), expected);
  content.resize(expected);
  for (;;) {
    if (used == content.size()) content.resize(2 * content.size());
    const ssize_t n = ::read(fd.get(), content.data() + used, content.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      content.clear();
      return ReadResult::Failed;
    }
    used += static_cast<std::size_t>(n);
  }
  content.resize(used);
  return ReadResult::Done;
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
