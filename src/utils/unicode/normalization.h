// @brief Unicode Normalization Form C of code-point strings.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::utils::unicode {

[[nodiscard]] std::u32string toNfc(std::u32string_view text);

// `text` in NFC, in place.
void normalizeNfc(std::u32string& text);

[[nodiscard]] bool isNfc(std::u32string_view text);

}  // namespace quorvel::utils::unicode
