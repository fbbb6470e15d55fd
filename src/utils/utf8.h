// @brief UTF-8 checks and the lossy conversion of byte strings (file-system paths) to text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::utils::utf8 {

// Whether a caller vouches that a text is well-formed UTF-8 (as a file's text read with its
// check is), which spares a scanner checking it again.
enum class Text : bool { Unchecked, WellFormed };

// Whether `bytes` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
[[nodiscard]] bool isValid(std::string_view bytes) noexcept;

// `bytes` with each maximal ill-formed subpart replaced by U+FFFD, as the Unicode
// Standard recommends (and as TextDecoder and String::from_utf8_lossy do).
[[nodiscard]] std::string toTextLossy(std::string_view bytes);

// Appends the UTF-8 encoding of `codePoint` (which must be a scalar value).
void append(std::string& out, char32_t codePoint);

// Writes `bytes` as UTF-16 code units, each maximal ill-formed subpart as U+FFFD, to `out`,
// which has room for bytes.size() units (no text takes more); gives the units written.
std::size_t writeUtf16(std::string_view bytes, char16_t* out) noexcept;

// Appends `bytes` to the UTF-16 string `out` as writeUtf16 writes them.
template <typename U16String>
void appendUtf16(U16String& out, std::string_view bytes) {
  const std::size_t start = out.size();
  out.resize(start + bytes.size());
  out.resize(start + writeUtf16(bytes, out.data() + start));
}

// Decodes one code point at `bytes[i]`, advancing `i`. Returns U+FFFD and advances over the
// maximal ill-formed subpart when the bytes there are not well-formed.
char32_t decode(std::string_view bytes, std::size_t& i) noexcept;

// Whether `byte` continues a multi-byte sequence (0x80 to 0xBF).
[[nodiscard]] constexpr bool isContinuation(unsigned char byte) noexcept {
  return (byte & 0xC0) == 0x80;
}

// What a lead byte asks of the bytes after it (Table 3-7 of the Unicode Standard): the length
// of its sequence, 0 for a byte that starts none, and the range of the second byte; the
// others are any continuation byte.
struct LeadByte {
  unsigned char length;
  unsigned char low;
  unsigned char high;
};

[[nodiscard]] constexpr LeadByte leadByte(unsigned char byte) noexcept {
  if (byte < 0x80) return {1, 0, 0};
  if (byte < 0xC2) return {0, 0, 0};
  if (byte < 0xE0) return {2, 0x80, 0xBF};
  if (byte < 0xF0) {
    return {3, static_cast<unsigned char>(byte == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(byte == 0xED ? 0x9F : 0xBF)};
  }
  if (byte <= 0xF4) {
    return {4, static_cast<unsigned char>(byte == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(byte == 0xF4 ? 0x8F : 0xBF)};
  }
  return {0, 0, 0};
}

// The length of the well-formed sequence at `p`, before `end` (which must be past `p`); 0 when
// the bytes there are not UTF-8.
[[nodiscard]] constexpr std::size_t sequenceLength(const char* p, const char* end) noexcept {
  const auto at = [p](std::size_t k) { return static_cast<unsigned char>(p[k]); };
  const LeadByte lead = leadByte(at(0));
  if (lead.length == 0 || static_cast<std::size_t>(end - p) < lead.length) return 0;
  if (lead.length == 1) return 1;
  if (at(1) < lead.low || at(1) > lead.high) return 0;
  for (std::size_t k = 2; k < lead.length; ++k) {
    if (!isContinuation(at(k))) return 0;
  }
  return lead.length;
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
