/*
 * Changes the case of UTF-8 text by the full Unicode mappings, where one character may become
 * several. Pure ASCII takes a bytewise shortcut instead. Lower-casing decodes the whole text
 * first, because the small form of a capital sigma depends on the characters around it;
 * upper-casing needs no context and goes straight from input to output. Capitalizing cuts the text
 * after its first code point and joins the results of the two.
 */
#include "utils/unicode/case_mapping.h"

#include <cstdint>
#include <string>

#include "utils/unicode/ascii.h"
#include "utils/unicode/character_data.h"
#include "utils/utf8.h"

namespace quorvel::utils::unicode {

namespace {

bool isCased(char32_t c) noexcept {
  return hasFlag(c, data::kCased);
}

bool isCaseIgnorable(char32_t c) noexcept {
  return hasFlag(c, data::kCaseIgnorable);
}

// Final_Sigma: a cased letter and then any case-ignorable ones before the sigma, and no
// case-ignorable ones and then a cased letter after it. A letter that is both (U+0345) is
// skipped as case-ignorable, as the runtimes do.
bool isFinalSigma(const std::u32string& text, std::size_t i) noexcept {
  std::size_t before = i;
  while (before > 0 && isCaseIgnorable(text[before - 1])) --before;
  if (before == 0 || !isCased(text[before - 1])) return false;
  std::size_t after = i + 1;
  while (after < text.size() && isCaseIgnorable(text[after])) ++after;
  return after == text.size() || !isCased(text[after]);
}

std::u32string decodeAll(std::string_view text) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is enough room and the pushes never
  // reallocate.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(utf8::decode(text, i));
  return out;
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
  const std::u32string source = decodeAll(text);
  std::string out;
  out.reserve(text.size());
  const auto append = [&out](char32_t c) { utf8::append(out, c); };
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char32_t c = source[i];
    // In ΟΔΟΣ the last sigma follows a cased letter and ends the text, so it becomes ς; in ΣΑ
    // nothing precedes it, so it becomes σ.
    if (c == data::kFinalSigmaCapital && isFinalSigma(source, i)) {
      utf8::append(out, data::kFinalSigmaSmall);
    } else {
      forEachMapped(c, characterRecord(c).lowerCase, append);
    }
  }
  return out;
}

std::string toUpperCase(std::string_view text) {
  if (isAscii(text)) return mapAscii<toUpperAscii>(text);
  std::string out;
  out.reserve(text.size());
  const auto append = [&out](char32_t c) { utf8::append(out, c); };
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = utf8::decode(text, i);
    forEachMapped(c, characterRecord(c).upperCase, append);
  }
  return out;
}

std::string capitalize(std::string_view text) {
  std::size_t firstEnd = 0;
  // Called only to move firstEnd past the first code point; for empty text it stays 0 and both
  // pieces are empty.
  if (!text.empty()) utf8::decode(text, firstEnd);
  std::string out = toUpperCase(text.substr(0, firstEnd));
  out += toLowerCase(text.substr(firstEnd));
  return out;
}

}  // namespace quorvel::utils::unicode
