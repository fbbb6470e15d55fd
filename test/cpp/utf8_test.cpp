#include "utils/utf8.h"

#include <gtest/gtest.h>

namespace quorvel::utils::utf8 {
namespace {

TEST(Utf8, ValidityFollowsTheWellFormedTable) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii text, long enough to take the word loop", true},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       true},
      {"\xF0\x9F\x98\x80", true},
      {"\xEF\xBF\xBD", true},
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xFF", false},
      {"\xC3", false},  // truncated
      {"abcdefgh\x80", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isValid(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

// ASCII is skipped in blocks: a sequence anywhere in a long text, on either side of a block
// bound, is still checked.
TEST(Utf8, ValidityHoldsAtEveryOffsetOfALongText) {
  for (std::size_t at = 0; at < 72; ++at) {
    std::string text(72, 'a');
    text.replace(at, 2, "\xC3\xBC");
    EXPECT_TRUE(isValid(text)) << at;
    text[at] = '\xFF';
    EXPECT_FALSE(isValid(text)) << at;
    text[at] = 'a';
    text[at + 1] = '\x80';
    EXPECT_FALSE(isValid(text)) << at;
  }
}

// A run of characters beyond ASCII is checked character by character to its end, wherever in
// it an ill-formed one stands.
TEST(Utf8, ValidityHoldsAlongARunOfCharactersBeyondAscii) {
  const std::string bad[] = {"\xFF", "\xC3", "\xE6\xBD", "\xED\xA0\x80", "\x80"};
  for (std::size_t at = 0; at <= 6; ++at) {
    for (const std::string& b : bad) {
      std::string text = "x";
      for (std::size_t k = 0; k < 6; ++k) text += k == at ? b : "\u6F6E\U0001F30A";
      EXPECT_EQ(isValid(text), at == 6) << testing::PrintToString(text);
      EXPECT_FALSE(isValid(text + b)) << testing::PrintToString(text + b);
    }
  }
}

TEST(Utf8, LossyConversionReplacesEachMaximalSubpart) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"/a\xFF"
       "b",
       "/a\xEF\xBF\xBD"
       "b"},
      // One replacement per maximal subpart: F0 9F 98 is one truncated sequence.
      {"x\xF0\x9F\x98y", "x\xEF\xBF\xBDy"},
      // E0 80: 80 is not a valid second byte after E0, so two subparts.
      {"\xE0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"ok \xEF\xBF\xBD stays", "ok \xEF\xBF\xBD stays"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toTextLossy(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

// JavaScript indexes strings in UTF-16 code units: astral characters count twice.
TEST(Utf8, Utf16LengthCountsCodeUnits) {
  struct Case {
    std::string_view bytes;
    std::size_t units;
  };
  const Case cases[] = {
      {"", 0},           {"abc", 3},          {"\u00FC", 1}, {"\u4E2D\u6587", 2},
      {"\U0001F600", 2}, {"a\U0010FFFFb", 4}, {"\uFFFD", 1}, {"x\u00E9\U0001F3BC\u6587", 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf16Length(c.bytes), c.units) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, Utf16ConversionAppendsCodeUnits) {
  struct Case {
    std::string bytes;
    std::u16string units;
  };
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\u00FC\u00DF", u"\u00FC\u00DF"},
      {"\u4E2D\u6587 x", u"\u4E2D\u6587 x"},
      {"\U0001F600", u"\U0001F600"},
      {"a\U0010FFFFb\u0080\u07FF\u0800\uFFFF", u"a\U0010FFFFb\u0080\u07FF\u0800\uFFFF"},
      // Ill-formed bytes each become U+FFFD per maximal subpart, as in toTextLossy.
      {"x\xF0\x9F\x98y", u"x\uFFFDy"},
      {"\xE0\x80", u"\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xC0\xAF\xFF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xC3", u"\uFFFD"},
  };
  for (const Case& c : cases) {
    std::u16string out = u"kept";
    appendUtf16(out, c.bytes);
    EXPECT_EQ(out, u"kept" + c.units) << testing::PrintToString(c.bytes);
    if (isValid(c.bytes)) {
      EXPECT_EQ(out.size() - 4, utf16Length(c.bytes));
    }
  }
}

// Runs of ASCII long enough for the sixteen- and eight-byte steps, broken at every alignment by
// every kind of sequence, well-formed or not, give what decoding one code point at a time gives.
TEST(Utf8, Utf16ConversionOfLongRunsMatchesOneCodePointAtATime) {
  const std::string breaks[] = {"\u00FC", "\u6F6E", "\U0001F30A", "\xF0\x9F\x98", "\xFF", "\xC3"};
  for (std::size_t before = 0; before < 40; ++before) {
    for (const std::string& middle : breaks) {
      const std::string bytes = std::string(before, 'a') + middle + std::string(before % 11, 'b');
      std::u16string expected;
      for (std::size_t i = 0; i < bytes.size();) {
        const char32_t c = decode(bytes, i);
        if (c < 0x10000) {
          expected.push_back(static_cast<char16_t>(c));
        } else {
          expected.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
          expected.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
      }
      std::u16string out;
      appendUtf16(out, bytes);
      EXPECT_EQ(out, expected) << testing::PrintToString(bytes);
    }
  }
}

}  // namespace
}  // namespace quorvel::utils::utf8
