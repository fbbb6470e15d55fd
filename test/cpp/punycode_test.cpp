#include "utils/uri/punycode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quorvel::utils::uri {
namespace {

// Samples of RFC 3492, section 7.1, and labels with basic code points before the delimiter.
TEST(Punycode, EncodesAndDecodesTheSamples) {
  struct Case {
    std::u32string_view text;
    std::string_view encoded;
  };
  const Case cases[] = {
      {U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631"
       U"\u0628\u064A\u061F",
       "egbpdaj6bu4bxfgehfvwxn"},
      {U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", "ihqwcrb4cv8a8dqg056pqjye"},
      {U"b\u00FCcher", "bcher-kva"},
      {U"m\u00FCnchen", "mnchen-3ya"},
      {U"a-\u00E9", "a--cja"},
      {U"\U0001F600", "e28h"},
      {U"abc", "abc-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoded));
    std::string encoded = "xn--";
    ASSERT_TRUE(punycodeEncode(c.text, encoded));
    EXPECT_EQ(encoded, "xn--" + std::string(c.encoded));
    std::u32string decoded;
    ASSERT_TRUE(punycodeDecode(c.encoded, decoded));
    EXPECT_EQ(decoded, c.text);
  }
  std::u32string decoded;
  ASSERT_TRUE(punycodeDecode("BCHER-KVA", decoded));  // digits of either case
  EXPECT_EQ(decoded, U"B\u00FCCHER");
}

TEST(Punycode, RefusesWhatDoesNotDecode) {
  const std::string_view cases[] = {
      "-a",           // a delimiter at the start is a digit, and '-' is none
      "\xC3\xA9-a",   // a non-basic code point before the delimiter
      "bcher-kv",     // a number cut short
      "bcher-k!a",    // not a digit
      "99999999999",  // the number overflows 32 bits
      "ib9b",         // U+D800, a surrogate
      "en32g",        // above U+10FFFF
  };
  for (const std::string_view input : cases) {
    std::u32string decoded;
    EXPECT_FALSE(punycodeDecode(input, decoded)) << input;
  }
}

// A long label of basic code points before a high one makes the first delta overflow.
TEST(Punycode, RefusesToEncodeWhereADeltaOverflows) {
  std::u32string text(25000, U'a');
  text.push_back(U'\U0003134A');
  std::string out = "kept";
  EXPECT_FALSE(punycodeEncode(text, out));
  EXPECT_EQ(out, "kept");
  text.resize(100);
  text.push_back(U'\U0003134A');
  EXPECT_TRUE(punycodeEncode(text, out));
}

TEST(Punycode, RefusesLabelsLongerThanTheLimit) {
  std::u32string text(kMaxPunycodeLength - 1, U'a');
  text.push_back(U'\u00E9');
  std::string encoded;
  ASSERT_TRUE(punycodeEncode(text, encoded));
  std::u32string decoded;
  EXPECT_TRUE(punycodeDecode(encoded, decoded));
  EXPECT_EQ(decoded, text);
  text.push_back(U'\u00E9');
  encoded.clear();
  EXPECT_FALSE(punycodeEncode(text, encoded));
  EXPECT_FALSE(punycodeDecode(std::string(kMaxPunycodeLength + 1, 'a'), decoded));
}

}  // namespace
}  // namespace quorvel::utils::uri
