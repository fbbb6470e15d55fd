// @brief The Unicode Alphabetic property.
#pragma once

#include <string_view>

namespace quorvel::utils::unicode {

[[nodiscard]] bool isAlphabetic(char32_t codePoint) noexcept;

// Whether every code point of the UTF-8 `text` is alphabetic (true for the empty text); an
// ill-formed sequence reads as U+FFFD, which is not.
[[nodiscard]] bool isAllAlphabetic(std::string_view text) noexcept;

}  // namespace quorvel::utils::unicode
