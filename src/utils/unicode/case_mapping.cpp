#include "utils/unicode/case_mapping.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstdint>

#include "utils/unicode/ascii.h"
#include "utils/utf8.h"

namespace quorvel::utils::unicode {

namespace {

using CaseMapper = std::int32_t (*)(UChar*, std::int32_t, const UChar*, std::int32_t, const char*,
                                    UErrorCode*);

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = utf8::decode(text, i);
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(static_cast<char16_t>(U16_LEAD(c)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  return out;
}

std::string toUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(text.data(), i, length, c);
    utf8::append(out, static_cast<char32_t>(c));
  }
  return out;
}

std::string mapCase(std::string_view text, CaseMapper mapper) {
  const std::u16string source = toUtf16(text);
  const auto sourceLength = static_cast<std::int32_t>(source.size());
  // Most mappings keep the length; the first call reports the length when they do not.
  std::u16string mapped(source.size(), u'\0');
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = mapper(mapped.data(), static_cast<std::int32_t>(mapped.size()),
                               source.data(), sourceLength, "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    mapped.resize(static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    length = mapper(mapped.data(), length, source.data(), sourceLength, "", &status);
  }
  // ICU fails here only for arguments this code never passes.
  if (U_FAILURE(status)) return {};
  mapped.resize(static_cast<std::size_t>(length));
  return toUtf8(mapped);
}

template <char (*MapAscii)(char) noexcept>
std::string mapAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = MapAscii(c);
  return out;
}

}  // namespace

std::string toLowerCase(std::string_view text) {
  if (isAscii(text)) return mapAscii<toLowerAscii>(text);
  return mapCase(text, u_strToLower);
}

std::string toUpperCase(std::string_view text) {
  if (isAscii(text)) return mapAscii<toUpperAscii>(text);
  return mapCase(text, u_strToUpper);
}

std::string capitalize(std::string_view text) {
  std::size_t firstEnd = 0;
  if (!text.empty()) utf8::decode(text, firstEnd);
  std::string out = toUpperCase(text.substr(0, firstEnd));
  out += toLowerCase(text.substr(firstEnd));
  return out;
}

}  // namespace quorvel::utils::unicode
