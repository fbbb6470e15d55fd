// @brief Punycode (RFC 3492) for the labels of internationalized domain names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::utils::uri {

// Both directions take time quadratic in the length of a label, so longer ones are refused
// as an overflow is; no domain name has labels anywhere near this long.
inline constexpr std::size_t kMaxPunycodeLength = 4096;

// Appends the Punycode form of `input` (without the "xn--" prefix) to `out`, in lower case.
// Returns false, leaving `out` as it was, when a number overflows 32 bits or `input` has more
// than kMaxPunycodeLength code points.
[[nodiscard]] bool punycodeEncode(std::u32string_view input, std::string& out);

// Decodes the ASCII `input` (without the "xn--" prefix; digits of either case) into `out`.
// Returns false on a non-basic code point before the last delimiter, a bad digit, a truncated
// number, a 32-bit overflow, a result longer than kMaxPunycodeLength, or a code point in it
// that is basic, a surrogate or above U+10FFFF.
[[nodiscard]] bool punycodeDecode(std::string_view input, std::u32string& out);

}  // namespace quorvel::utils::uri
