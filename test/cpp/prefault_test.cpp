#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

namespace quorvel::platform {
namespace {

// Faulting memory in ahead never changes what it holds, written before or after, whatever
// the bounds: inside one page, across pages, none at all.
TEST(Prefault, KeepsTheContentOfAnyStretch) {
  constexpr std::size_t kSize = std::size_t{3} << 20;
  const auto block = std::make_unique_for_overwrite<unsigned char[]>(kSize);
  for (std::size_t i = 0; i < kSize / 2; ++i) block[i] = static_cast<unsigned char>(i * 7);
  struct Stretch {
    std::size_t from, size;
  };
  for (const Stretch s : {Stretch{0, 0}, Stretch{1, 10}, Stretch{4095, 2}, Stretch{3, kSize - 3},
                          Stretch{0, kSize}, Stretch{kSize / 2 - 100, 5000}}) {
    prefault(block.get() + s.from, s.size);
  }
  prefault(nullptr, 0);
  for (std::size_t i = kSize / 2; i < kSize; ++i) block[i] = static_cast<unsigned char>(i * 7);
  for (std::size_t i = 0; i < kSize; ++i) {
    ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7)) << i;
  }
}

}  // namespace
}  // namespace quorvel::platform
