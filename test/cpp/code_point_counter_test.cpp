/*
 * Checks the translation of byte offsets in UTF-8 text into code-point positions. One counter is
 * asked repeatedly, forwards and backwards, so an answer must not depend on the questions before
 * it.
 */
#include "utils/code_point_counter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/utf8.h"

namespace quorvel::utils {
namespace {

// Offset 2 lies inside ü and gives 2, because a character counts as soon as its first byte is
// passed. Offset 100 is past the end and gives the total, 4.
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

TEST(CodePointCounter, AgreesWithAByteCountOverLongRuns) {
  // Long enough for whole words, with every sequence length straddling word boundaries.
  std::string text;
  for (int i = 0; i < 12; ++i) text += "ab\xC3\xBC\xE6\x96\x87\xF0\x9F\x98\x80xyz";
  std::vector<std::uint32_t> expected = {0};
  for (const char c : text) {
    expected.push_back(expected.back() +
                       (utf8::isContinuation(static_cast<unsigned char>(c)) ? 0 : 1));
  }
  for (std::size_t offset = 0; offset <= text.size(); ++offset) {
    EXPECT_EQ(CodePointCounter(text).positionOf(offset), expected[offset]) << offset;
  }
  CodePointCounter counter(text);
  for (std::size_t step = 0; step <= text.size(); ++step) {
    // Even steps climb from the start and odd steps descend from the end: 0, 167, 2, 165 and so
    // on. The 168 bytes are an even count, so the odd steps land on the odd offsets and none is
    // left out.
    const std::size_t offset = step % 2 == 0 ? step : text.size() - step;
    EXPECT_EQ(counter.positionOf(offset), expected[offset]) << offset;
  }
}

}  // namespace
}  // namespace quorvel::utils
