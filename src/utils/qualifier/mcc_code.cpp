/*
 * Expands a list of inclusive ranges into a bitmap at compile time, so that a query costs a bounds
 * test and a bit test, with no search. The codes are written once, in the ranges; the bitmap and
 * the count derive from them, and assertions tie the expected total and the upper bound to the
 * list.
 */
#include "utils/qualifier/mcc_code.h"

#include <array>
#include <cstddef>

namespace quorvel::utils::qualifier {

namespace {

struct MccRange {
  std::uint16_t first;
  std::uint16_t last;
};

constexpr MccRange kMccRanges[] = {
    {202, 202}, {204, 204}, {206, 206}, {208, 208}, {212, 214}, {216, 216}, {218, 220}, {222, 222},
    {225, 226}, {228, 228}, {230, 232}, {234, 235}, {238, 238}, {240, 240}, {242, 242}, {244, 244},
    {246, 248}, {250, 250}, {255, 255}, {257, 257}, {259, 260}, {262, 262}, {266, 266}, {268, 268},
    {270, 270}, {272, 272}, {274, 274}, {276, 276}, {278, 278}, {280, 280}, {282, 284}, {286, 286},
    {288, 288}, {290, 290}, {292, 295}, {297, 297}, {302, 302}, {308, 308}, {310, 316}, {330, 330},
    {332, 332}, {334, 334}, {338, 338}, {340, 340}, {342, 342}, {344, 344}, {346, 346}, {348, 348},
    {350, 350}, {352, 352}, {354, 354}, {356, 356}, {358, 358}, {360, 360}, {362, 366}, {368, 368},
    {370, 370}, {372, 372}, {374, 374}, {376, 376}, {400, 402}, {404, 406}, {410, 410}, {412, 422},
    {424, 432}, {434, 434}, {436, 438}, {440, 441}, {450, 450}, {452, 452}, {454, 457}, {460, 461},
    {466, 467}, {470, 470}, {472, 472}, {502, 502}, {505, 505}, {510, 510}, {514, 515}, {520, 520},
    {525, 525}, {528, 528}, {530, 530}, {534, 537}, {539, 552}, {555, 555}, {602, 643}, {645, 655},
    {657, 657}, {702, 702}, {704, 704}, {706, 706}, {708, 708}, {710, 710}, {712, 712}, {714, 714},
    {716, 716}, {722, 722}, {724, 724}, {730, 730}, {732, 732}, {734, 734}, {736, 736}, {738, 738},
    {740, 740}, {742, 742}, {744, 744}, {746, 746}, {748, 748}, {750, 750}};

// One past the highest code, 750; it both sizes the bitmap and bounds the look-up.
constexpr std::uint32_t kMccLimit = 751;

// One bit per number below kMccLimit, so that a look-up is a shift and a mask.
constexpr auto kMccBits = [] {
  // Rounded up to whole words: (751 + 63) / 64 = 12 words, or 768 bits.
  std::array<std::uint64_t, (kMccLimit + 63) / 64> bits{};
  for (const MccRange& range : kMccRanges) {
    for (std::uint32_t mcc = range.first; mcc <= range.last; ++mcc) {
      // Code 460 lands in word 7, bit 12, since 7 * 64 + 12 = 460.
      bits[mcc / 64] |= std::uint64_t{1} << (mcc % 64);
    }
  }
  return bits;
}();

constexpr std::size_t countMccs() {
  std::size_t count = 0;
  for (const MccRange& range : kMccRanges) count += range.last - range.first + 1u;
  return count;
}

// Overlapping ranges would count a code twice here, though its bit is set once.
static_assert(countMccs() == 234);
// Looking at the last range is enough only while the list ascends.
static_assert(kMccRanges[std::size(kMccRanges) - 1].last < kMccLimit);

}  // namespace

bool mccTableContains(std::uint32_t mcc) noexcept {
  // The limit is tested first, which keeps mcc / 64 inside the array for any argument.
  return mcc < kMccLimit && ((kMccBits[mcc / 64] >> (mcc % 64)) & 1u) != 0;
}

}  // namespace quorvel::utils::qualifier
