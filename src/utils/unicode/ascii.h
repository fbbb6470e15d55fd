// @brief ASCII tests and case changes, for fast paths that give the same result as the full
// Unicode mappings whenever the text is pure ASCII.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quorvel::utils::unicode {

// Eight bytes a step: texts handed to the runtime can be long.
[[nodiscard]] inline bool isAscii(std::string_view text) noexcept {
  const char* p = text.data();
  std::size_t n = text.size();
  std::uint64_t bits = 0;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    bits |= word;
  }
  for (; n > 0; ++p, --n) bits |= static_cast<unsigned char>(*p);
  return (bits & 0x8080808080808080ULL) == 0;
}

[[nodiscard]] constexpr char toLowerAscii(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] constexpr char toUpperAscii(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `text` lower-cased the ASCII way equals `lowerCase`, without building a string.
[[nodiscard]] constexpr bool equalsAsciiLowerCased(std::string_view text,
                                                   std::string_view lowerCase) noexcept {
  if (text.size() != lowerCase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (toLowerAscii(text[i]) != lowerCase[i]) return false;
  }
  return true;
}

}  // namespace quorvel::utils::unicode
