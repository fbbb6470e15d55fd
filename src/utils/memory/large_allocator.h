// @brief Memory for large buffers straight from the system. A block of kLargeBlockBytes or
// more is mapped for itself and unmapped when it is freed, so that it goes back to the
// system at once: had the C library's allocator served it, the allocator might keep its
// pages for reuse, and, once it has handed back a block it mapped, serve blocks up to that
// size from pages it keeps. Smaller blocks come from operator new.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quorvel::utils::memory {

inline constexpr std::size_t kLargeBlockBytes = std::size_t{256} << 10;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer checks only the blocks its own allocator serves.
inline constexpr bool kMapsLargeBlocks = false;
#else
inline constexpr bool kMapsLargeBlocks = true;
#endif

// `bytes` rounded up to whole huge pages (platform::mapPages): for a large buffer that lives
// no longer than a call, whose last huge page then costs no more to fault in than its first.
[[nodiscard]] constexpr std::size_t inWholeHugePages(std::size_t bytes) noexcept {
  constexpr std::size_t huge = platform::kHugePageBytes;
  return (bytes + huge - 1) & ~(huge - 1);
}

// A block of `bytes` (at least kLargeBlockBytes), aligned for any object; throws
// std::bad_alloc when the system has no room.
[[nodiscard]] void* mapLarge(std::size_t bytes);
// Gives back a block from mapLarge of the same `bytes`.
void unmapLarge(void* block, std::size_t bytes) noexcept;

// Memory of `bytes` from either source, and its release, which must be given the same size.
[[nodiscard]] inline void* allocate(std::size_t bytes) {
  return kMapsLargeBlocks && bytes >= kLargeBlockBytes ? mapLarge(bytes) : ::operator new(bytes);
}
inline void deallocate(void* block, std::size_t bytes) noexcept {
  if (kMapsLargeBlocks && bytes >= kLargeBlockBytes) {
    unmapLarge(block, bytes);
  } else {
    // Unsized: clang before 19 declares the sized form only with -fsized-deallocation.
    ::operator delete(block);
  }
}

template <typename T>
struct LargeAllocator {
  using value_type = T;

  LargeAllocator() noexcept = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators are

  [[nodiscard]] T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(memory::allocate(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) noexcept { memory::deallocate(block, n * sizeof(T)); }

  template <typename U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;
template <typename Char>
using LargeBasicString = std::basic_string<Char, std::char_traits<Char>, LargeAllocator<Char>>;

}  // namespace quorvel::utils::memory
