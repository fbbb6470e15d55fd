/*
 * Tests one flag of the character data, for a text code point by code point until one lacks it.
 */
#include "utils/unicode/alphabetic.h"

#include "utils/unicode/character_data.h"
#include "utils/utf8.h"

namespace quorvel::utils::unicode {

bool isAlphabetic(char32_t codePoint) noexcept {
  return hasFlag(codePoint, data::kAlphabetic);
}

bool isAllAlphabetic(std::string_view text) noexcept {
  // decode advances i itself.
  for (std::size_t i = 0; i < text.size();) {
    if (!isAlphabetic(utf8::decode(text, i))) return false;
  }
  return true;
}

}  // namespace quorvel::utils::unicode
