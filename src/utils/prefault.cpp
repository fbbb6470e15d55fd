/*
 * Shrinks a byte range to whole pages and has madvise populate them for writing; a process-wide
 * flag, set on EINVAL, turns later calls into no-ops.
 */
#include "utils/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace quorvel::utils {

namespace {

// Linux 5.14 and later; older systems refuse it, and are then not asked again.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

std::atomic<bool> unsupported{false};

}  // namespace

void prefault(void* begin, std::size_t size) noexcept {
  if (unsupported.load(std::memory_order_relaxed)) return;
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  // With 4096-byte pages, start 5000 and size 10000 give first 8192 and last 12288: one page.
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + size) & ~(page - 1);
  if (last <= first) return;
  if (madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite) != 0 &&
      errno == EINVAL) {
    // Other errors, such as ENOMEM, leave later calls free to try again.
    unsupported.store(true, std::memory_order_relaxed);
  }
}

}  // namespace quorvel::utils
