// @brief UTF-8 checks and the lossy conversion of byte strings (file-system paths) to text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::utils::utf8 {

// Whether `bytes` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
[[nodiscard]] bool isValid(std::string_view bytes) noexcept;

// `bytes` with each maximal ill-formed subpart replaced by U+FFFD, as the Unicode
// Standard recommends (and as TextDecoder and String::from_utf8_lossy do).
[[nodiscard]] std::string toTextLossy(std::string_view bytes);

// Appends the UTF-8 encoding of `codePoint` (which must be a scalar value).
void append(std::string& out, char32_t codePoint);

// Decodes one code point at `bytes[i]`, advancing `i`. Returns U+FFFD and advances over the
// maximal ill-formed subpart when the bytes there are not well-formed.
char32_t decode(std::string_view bytes, std::size_t& i) noexcept;

// Whether `byte` continues a multi-byte sequence (0x80 to 0xBF).
[[nodiscard]] constexpr bool isContinuation(unsigned char byte) noexcept {
  return (byte & 0xC0) == 0x80;
}

// The UTF-16 code units that well-formed UTF-8 decodes to: one per lead byte, two for a
// four-byte sequence. JavaScript strings are indexed in these.
[[nodiscard]] constexpr std::size_t utf16Length(std::string_view bytes) noexcept {
  std::size_t units = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    units +=
        static_cast<std::size_t>(!isContinuation(byte)) + static_cast<std::size_t>(byte >= 0xF0);
  }
  return units;
}

}  // namespace quorvel::utils::utf8
