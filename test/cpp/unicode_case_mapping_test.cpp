#include "utils/unicode/case_mapping.h"

#include <gtest/gtest.h>

#include "utils/unicode/alphabetic.h"

namespace quorvel::utils::unicode {
namespace {

// Expectations match JavaScript's toLowerCase and toUpperCase; capitalising matches
// s[0].toUpperCase() + s.slice(1).toLowerCase() taken on code points.
TEST(CaseMapping, FullMappingsOfEachText) {
  struct Case {
    std::string text;
    std::string lower;
    std::string upper;
    std::string capitalised;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"hELLO 2in1_", "hello 2in1_", "HELLO 2IN1_", "Hello 2in1_"},
      {"Stra\u00DFe", "stra\u00DFe", "STRASSE", "Stra\u00DFe"},
      {"\u00DF"
       "a",
       "\u00DF"
       "a",
       "SSA", "SSa"},
      // The Kelvin sign is upper case already and lower-cases to ASCII k.
      {"\u212A", "k", "\u212A", "\u212A"},
      {"a\u212A", "ak", "A\u212A", "Ak"},
      // Dotted capital I lower-cases to two code points.
      {"\u0130x", "i\u0307x", "\u0130X", "\u0130x"},
      // Dotless i and long s upper-case to ASCII.
      {"\u0131t", "\u0131t", "IT", "It"},
      {"\u017Fk", "\u017Fk", "SK", "Sk"},
      // A final capital sigma lower-cases to the final form; capitalising lowers the rest on
      // its own, where a lone sigma is not final.
      {"\u0391\u03A3", "\u03B1\u03C2", "\u0391\u03A3", "\u0391\u03C3"},
      {"\u038C\u03A3\u039F\u03A3", "\u03CC\u03C3\u03BF\u03C2", "\u038C\u03A3\u039F\u03A3",
       "\u038C\u03C3\u03BF\u03C2"},
      // Upper case, not title case: dz digraph becomes the capital digraph.
      {"\u01C6"
       "a",
       "\u01C6"
       "a",
       "\u01C4"
       "A",
       "\u01C4"
       "a"},
      {"\uFB00", "\uFB00", "FF", "FF"},
      {"\u0390", "\u0390", "\u0399\u0308\u0301", "\u0399\u0308\u0301"},
      // Outside the Basic Multilingual Plane.
      {"\U00010428\U00010400", "\U00010428\U00010428", "\U00010400\U00010400",
       "\U00010400\U00010428"},
      // An ill-formed sequence reads as U+FFFD.
      {"A\xFF"
       "B",
       "a\uFFFD"
       "b",
       "A\uFFFD"
       "B",
       "A\uFFFD"
       "b"},
      {"\xC3", "\uFFFD", "\uFFFD", "\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(toLowerCase(c.text), c.lower);
    EXPECT_EQ(toUpperCase(c.text), c.upper);
    EXPECT_EQ(capitalize(c.text), c.capitalised);
  }
}

TEST(Alphabetic, FollowsTheUnicodeProperty) {
  struct Case {
    char32_t codePoint;
    bool alphabetic;
  };
  const Case cases[] = {
      {U'a', true},       {U'Z', true},          {U'1', false},
      {U'_', false},      {U'\u4E2D', true},  // Han ideographs are alphabetic
      {U'\u0301', false},                     // a combining mark
      {U'\u0345', true},                      // a combining mark with Other_Alphabetic
      {U'\u02B0', true},  {U'\u2160', true},     {U'\u0E31', true},
      {U'\uFFFD', false}, {U'\U00010400', true}, {U'\U0001F600', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isAlphabetic(c.codePoint), c.alphabetic) << static_cast<std::uint32_t>(c.codePoint);
  }
}

TEST(Alphabetic, EveryCodePointOfAText) {
  EXPECT_TRUE(isAllAlphabetic(""));
  EXPECT_TRUE(isAllAlphabetic("Hans"));
  EXPECT_TRUE(isAllAlphabetic("\u4E2D\u6587"));
  EXPECT_FALSE(isAllAlphabetic("Ha1s"));
  EXPECT_FALSE(isAllAlphabetic("ab\xE4\xB8"));  // truncated sequence reads as U+FFFD
}

}  // namespace
}  // namespace quorvel::utils::unicode
