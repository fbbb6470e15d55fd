/*
 * Turns page mappings from the platform layer into blocks that follow operator new's convention:
 * failure throws instead of returning null.
 */
#include "utils/memory/large_allocator.h"

#include "platform/platform.h"

namespace quorvel::utils::memory {

void* mapLarge(std::size_t bytes) {
  void* block = platform::mapPages(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void unmapLarge(void* block, std::size_t bytes) noexcept {
  platform::unmapPages(block, bytes);
}

}  // namespace quorvel::utils::memory
