// @brief Turns byte offsets into code-point positions in one forward pass over a UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel::utils {

// Remembers the last offset it converted, so asking for offsets in increasing order costs
// one pass over the text in total. An earlier offset is still answered correctly, by
// counting back from the remembered one.
class CodePointCounter {
 public:
  explicit CodePointCounter(std::string_view text) noexcept : text_(text) {}

  // The number of code points before byte `offset` (every byte that is not a continuation
  // byte counts once). Offsets past the end count as the end; a count beyond 32 bits
  // saturates at UINT32_MAX.
  [[nodiscard]] std::uint32_t positionOf(std::size_t offset) noexcept;

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace quorvel::utils
