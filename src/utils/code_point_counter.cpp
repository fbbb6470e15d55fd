#include "utils/code_point_counter.h"

#include <bit>
#include <cstring>
#include <limits>

#include "utils/utf8.h"

namespace quorvel::utils {

namespace {

// Eight bytes at a time: a continuation byte is the one whose top bit is set and whose next
// bit is clear, which one shift and mask pick out of every byte of a word at once.
std::uint64_t countCodePoints(const char* begin, const char* end) noexcept {
  constexpr std::uint64_t kTopBits = 0x8080808080808080u;
  std::uint64_t count = 0;
  const char* p = begin;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    count += 8 - static_cast<unsigned>(std::popcount(word & ~(word << 1) & kTopBits));
  }
  for (; p != end; ++p) {
    count += utf8::isContinuation(static_cast<unsigned char>(*p)) ? 0 : 1;
  }
  return count;
}

}  // namespace

std::uint32_t CodePointCounter::positionOf(std::size_t offset) noexcept {
  if (offset > text_.size()) offset = text_.size();
  const char* data = text_.data();
  if (offset >= offset_) {
    count_ += countCodePoints(data + offset_, data + offset);
  } else {
    count_ -= countCodePoints(data + offset, data + offset_);
  }
  offset_ = offset;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(count_ < kMax ? count_ : kMax);
}

}  // namespace quorvel::utils
