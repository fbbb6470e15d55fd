#include "utils/unicode/alphabetic.h"

#include <unicode/uchar.h>

#include "utils/utf8.h"

namespace quorvel::utils::unicode {

bool isAlphabetic(char32_t codePoint) noexcept {
  return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_ALPHABETIC) != 0;
}

bool isAllAlphabetic(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    if (!isAlphabetic(utf8::decode(text, i))) return false;
  }
  return true;
}

}  // namespace quorvel::utils::unicode
