// @brief The URL Standard's percent-encode sets, and percent-encoding and -decoding of byte
// strings. Bytes 0x80 and above are in every set, so encoding UTF-8 byte by byte is the same
// as UTF-8 percent-encoding its code points.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::utils::uri {

enum class EncodeSet : std::uint8_t {
  C0Control = 1 << 0,
  Fragment = 1 << 1,
  Query = 1 << 2,
  SpecialQuery = 1 << 3,
  Path = 1 << 4,
  Userinfo = 1 << 5,
  Component = 1 << 6,
  // Not one of the URL Standard's sets: what a file-system path component needs so that it
  // reads back as one path segment (see Uri::fromFilePath).
  FilePathComponent = 1 << 7,
};

namespace detail {

constexpr std::array<std::uint8_t, 256> makeEncodeTable() {
  std::array<std::uint8_t, 256> table{};
  auto add = [&table](std::string_view chars, std::uint8_t sets) {
    for (char c : chars) table[static_cast<unsigned char>(c)] |= sets;
  };
  const auto bit = [](EncodeSet s) { return static_cast<std::uint8_t>(s); };
  const std::uint8_t fromC0 = 0xFF;  // every set contains the C0 control set
  const std::uint8_t fromQuery = bit(EncodeSet::Query) | bit(EncodeSet::SpecialQuery) |
                                 bit(EncodeSet::Path) | bit(EncodeSet::Userinfo) |
                                 bit(EncodeSet::Component);
  const std::uint8_t fromPath =
      bit(EncodeSet::Path) | bit(EncodeSet::Userinfo) | bit(EncodeSet::Component);
  const std::uint8_t fromUserinfo = bit(EncodeSet::Userinfo) | bit(EncodeSet::Component);
  for (int c = 0; c < 0x20; ++c) table[c] = fromC0;
  for (int c = 0x7F; c < 0x100; ++c) table[c] = fromC0;
  add(" \"<>", bit(EncodeSet::Fragment) | fromQuery | bit(EncodeSet::FilePathComponent));
  add("`", bit(EncodeSet::Fragment) | fromPath | bit(EncodeSet::FilePathComponent));
  add("#", fromQuery | bit(EncodeSet::FilePathComponent));
  add("'", bit(EncodeSet::SpecialQuery));
  add("?{}", fromPath | bit(EncodeSet::FilePathComponent));
  add("^", fromPath);
  add("/\\", fromUserinfo | bit(EncodeSet::FilePathComponent));
  add(":;=@[]|", fromUserinfo);
  add("$&+,", bit(EncodeSet::Component));
  add("%", bit(EncodeSet::Component) | bit(EncodeSet::FilePathComponent));
  return table;
}

inline constexpr std::array<std::uint8_t, 256> kEncodeTable = makeEncodeTable();
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace detail

[[nodiscard]] constexpr bool inEncodeSet(unsigned char byte, EncodeSet set) noexcept {
  return (detail::kEncodeTable[byte] & static_cast<std::uint8_t>(set)) != 0;
}

// Writes '%' and the two upper-case hex digits of `byte` at `out`; returns the end.
inline char* writePercentEncodedByte(char* out, unsigned char byte) noexcept {
  out[0] = '%';
  out[1] = detail::kHexDigits[byte >> 4];
  out[2] = detail::kHexDigits[byte & 0xF];
  return out + 3;
}

// Appends '%' and the two upper-case hex digits of `byte`.
inline void appendPercentEncodedByte(std::string& out, unsigned char byte) {
  char encoded[3];
  writePercentEncodedByte(encoded, byte);
  out.append(encoded, 3);
}

// Appends `bytes` to `out`, each byte of `set` written as '%' and two upper-case hex digits.
void appendPercentEncoded(std::string& out, std::string_view bytes, EncodeSet set);
// Writes `bytes` percent-encoded as appendPercentEncoded does into the room at `out` (its
// length plus two bytes per escape) and returns the end of what it wrote.
char* writePercentEncoded(char* out, std::string_view bytes, EncodeSet set) noexcept;

// Appends `text` to `out` with each '%' followed by two hex digits replaced by that byte.
void appendPercentDecoded(std::string& out, std::string_view text);

[[nodiscard]] constexpr bool isAsciiHexDigit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

[[nodiscard]] constexpr int hexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace quorvel::utils::uri
