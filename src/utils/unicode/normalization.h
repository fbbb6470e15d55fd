// @brief Unicode Normalization Form C of code-point strings.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::utils::unicode {

// Whether NFC leaves every code point of `text` alone whatever stands around it: a starter
// with no decomposition that never composes with what precedes it. A text of such code
// points is in NFC.
[[nodiscard]] bool isNfcInert(char32_t codePoint) noexcept;

[[nodiscard]] std::u32string toNfc(std::u32string_view text);

}  // namespace quorvel::utils::unicode
