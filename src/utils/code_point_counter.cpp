#include "utils/code_point_counter.h"

#include <limits>

#include "utils/utf8.h"

namespace quorvel::utils {

namespace {

std::uint64_t countCodePoints(const char* begin, const char* end) noexcept {
  std::uint64_t count = 0;
  for (const char* p = begin; p != end; ++p) {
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
