// The Linux backend's own part: listings read with getdents64 and kept as the kernel's
// records, and faulting memory in with madvise.
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix_types.h"

namespace quorvel::platform {

namespace {

// Room offered to each getdents64 call; most directories are read in one call.
constexpr std::size_t kListingChunk = 32 * 1024;

// Linux 5.14 and later; older systems refuse it, and are then not asked again.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

std::atomic<bool> populateUnsupported{false};

}  // namespace

void Listing::append(const Directory& directory) {
  if (!directory.isOpen()) return;
  const int fd = static_cast<int>(directory.handle_);
  for (;;) {
    char* tail = reserveTail(kListingChunk);
    const ssize_t n = ::getdents64(fd, tail, kListingChunk);
    if (n > 0) {
      commit(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

Listing::Entry Listing::at(std::size_t offset) const noexcept {
  const char* p = data_.get() + offset;
  std::uint16_t length;
  std::memcpy(&length, p + offsetof(struct dirent64, d_reclen), sizeof length);
  unsigned char type;
  std::memcpy(&type, p + offsetof(struct dirent64, d_type), sizeof type);
  const char* name = p + offsetof(struct dirent64, d_name);
  const std::size_t room = length - offsetof(struct dirent64, d_name);
  return {std::string_view(name, ::strnlen(name, room)), typeOfDirent(type), offset + length};
}

void prefault(void* begin, std::size_t size) noexcept {
  if (populateUnsupported.load(std::memory_order_relaxed)) return;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + size) & ~(page - 1);
  if (last <= first) return;
  if (::madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite) != 0 &&
      errno == EINVAL) {
    populateUnsupported.store(true, std::memory_order_relaxed);
  }
}

}  // namespace quorvel::platform
