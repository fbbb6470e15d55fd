// @brief ASCII tests and case changes, for fast paths that give the same result as the full
// Unicode mappings whenever the text is pure ASCII.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel::utils::unicode {

[[nodiscard]] constexpr bool isAscii(std::string_view text) noexcept {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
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
