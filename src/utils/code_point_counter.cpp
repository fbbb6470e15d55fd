#include "utils/code_point_counter.h"

#include <cstring>
#include <limits>

#include "utils/utf8.h"

namespace quorvel::utils {

namespace {

// Eight bytes at a time: a continuation byte is the one whose top bit is set and whose next
// bit is clear, which one shift and mask pick out of every byte of a word at once. The
// flags, moved to the bottom bit of each byte, are summed by one multiplication into the top
// byte: a population count instruction is not in every x86-64, and the library call that
// stands in for it costs more than the rest of the loop.
std::uint64_t countCodePoints(const char* begin, const char* end) noexcept {
  constexpr std::uint64_t kTopBits = 0x8080808080808080u;
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  std::uint64_t count = 0;
  const char* p = begin;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t continuations = (word & ~(word << 1) & kTopBits) >> 7;
    count += 8 - ((continuations * kOnes) >> 56);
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
