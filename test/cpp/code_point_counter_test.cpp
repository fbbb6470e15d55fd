#include "utils/code_point_counter.h"

#include <gtest/gtest.h>

namespace quorvel::utils {
namespace {

TEST(CodePointCounter, AnswersAnyOrderOfOffsets) {
  // a, ü (2 bytes), 😀 (4 bytes), b: byte offsets 0 1 3 7 8.
  const std::string text =
      "a\xC3\xBC\xF0\x9F\x98\x80"
      "b";
  CodePointCounter counter(text);
  const std::pair<std::size_t, std::uint32_t> steps[] = {
      {0, 0}, {1, 1}, {3, 2}, {3, 2}, {7, 3}, {8, 4}, {1, 1}, {7, 3}, {0, 0}, {100, 4}, {2, 2},
  };
  for (const auto& [offset, position] : steps) {
    EXPECT_EQ(counter.positionOf(offset), position) << offset;
  }
}

}  // namespace
}  // namespace quorvel::utils
