/*
 * Holds a quick check of strict JSON against the full JSON5 reader and against a plain scan of the
 * bytes. The check reports whether the reader is sure to take a text, and whether the text holds
 * characters beyond the BMP or carriage returns. A table of fixed texts says what must be taken or
 * left, and the same table seeds random mutants that look for disagreement. Both feed one helper,
 * which compares every fact the check reports; real element files go through it last.
 */
#include "utils/json/strict_json_check.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "read_file.h"
#include "utils/json/json5_reader.h"
#include "utils/utf8.h"

namespace quorvel::utils::json {
namespace {

// Gives 2 * depth bytes. The table uses it on both sides of the nesting limit, at 1000 and 1001.
std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

bool readerTakes(std::string_view text) {
  return parseJson5(text).hasValue();
}

bool holdsByteFrom(std::string_view text, unsigned char low) {
  for (const char c : text) {
    // Without the cast, a platform with signed char would see the byte 0xF0 as -16, and no byte
    // would reach the limit.
    if (static_cast<unsigned char>(c) >= low) return true;
  }
  return false;
}

// Compares the facts field by field, so a field added to StrictJsonFacts must be added here too or
// its differences go unseen.
bool sameFacts(const StrictJsonFacts& a, const StrictJsonFacts& b) {
  return a.readerTakes == b.readerTakes && a.beyondBmp == b.beyondBmp &&
         a.carriageReturn == b.carriageReturn;
}

// Whatever the check says of a text, the reader and a plain look at the bytes must say too; of
// well-formed UTF-8 it says the same whether it is told so or not.
void expectTrueFacts(std::string_view text) {
  const StrictJsonFacts facts = strictJsonFacts(text);
  // The promise that a text is well-formed may be made just where it is true.
  if (utf8::isValid(text)) {
    EXPECT_TRUE(sameFacts(strictJsonFacts(text, utf8::Text::WellFormed), facts));
  }
  // This holds one way. The check may leave a text that the reader takes, such as one with
  // comments, and the price is a second parse.
  if (facts.readerTakes) {
    EXPECT_TRUE(readerTakes(text)) << "the check takes what the reader refuses";
  }
  // In UTF-8 a code point above U+FFFF starts with a byte of 0xF0 or more. Malformed text counts
  // as well: the bytes F4 90 80 80 encode no character but still set the fact.
  EXPECT_EQ(facts.beyondBmp, holdsByteFrom(text, 0xF0));
  EXPECT_EQ(facts.carriageReturn, text.find('\r') != std::string_view::npos);
}

struct Case {
  std::string text;
  bool taken;
};

// Texts the check must take (else the tool parses them a second time) and texts it must leave
// to the reader: not strict JSON, or strict JSON the reader refuses.
const std::vector<Case>& cases() {
  // The check is stricter than the number types: 1234567890123456789 fits 64 bits and 1 followed
  // by 308 zeros fits a double, yet both are left to the reader. Tiny numbers such as 1e-400 are
  // taken, since they underflow to zero instead of overflowing. The text with a zero byte needs
  // its length of 7 spelled out, or the string would end at that byte. The no-break space is a
  // literal of its own because the escape \xA0 would otherwise swallow the digit 1 after it.
  static const std::vector<Case> table = {
      {R"({ "string": [{ "name": "a", "value": "b" }] })", true},
      {"{\r\n \"string\": [\r\n  { \"name\": \"\xF0\x9F\x8C\x8A\", \"value\": \"\xE6\xBD\xAE\" },\r"
       "  {\"name\":\"b\",\"value\":\"c\"}\n ]\r\n}\n",
       true},
      {"[1, -0, 0.5, -12.25e+10, 3E-9, 999999999999999999, -999999999999999999, 1e-400, "
       "1e-99999999999, 0.5e307, 9e306, true, false, null, {}, []]",
       true},
      {R"(["\"\\\/\b\f\n\r\t\u00e9\uD83C\uDF0A", "\ud800", "\uDFFF"])", true},
      {"[\"\xE2\x80\xA8\xEF\xBF\xBF\xEF\xBF\xBD\x7F\"]", true},
      {R"({"a":1,"a":2,"__proto__":{}})", true},
      {" 7 ", true},
      {"\"\"", true},
      {"\xEF\xBB\xBF{}", true},
      {"\xEF\xBB\xBF \n[1]", true},
      {nested(1000), true},
      {"[" + std::string(100000, ' ') + "]", true},
      {"[\"" + std::string(100000, 'x') + "\"]", true},
      // Strict JSON the reader refuses, or may.
      {nested(1001), false},
      {"[1234567890123456789]", false},
      {"[99999999999999999999]", false},
      {"[-9223372036854775809]", false},
      {"[1e400]", false},
      {"[1e309]", false},
      {"[10e308]", false},
      {"[1" + std::string(308, '0') + ".0]", false},
      // Not strict JSON.
      {"", false},
      {" ", false},
      {"\xEF\xBB\xBF", false},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
      {" \xEF\xBB\xBF{}", false},
      {"{", false},
      {"{}}", false},
      {"[1,]", false},
      {R"({"a":1,})", false},
      {"{a:1}", false},
      {"// c\n{}", false},
      {"{} /* c */", false},
      {"['a']", false},
      {"[01]", false},
      {"[-01]", false},
      {"[.5]", false},
      {"[1.]", false},
      {"[1e]", false},
      {"[1e+]", false},
      {"[+1]", false},
      {"[-]", false},
      {"[0x10]", false},
      {"[NaN]", false},
      {"[Infinity]", false},
      {"[tru]", false},
      {"[nulls]", false},
      {"[\"a\nb\"]", false},
      {"[\"a\tb\"]", false},
      {"[\"a\rb\"]", false},
      {std::string("[\"a\0b\"]", 7), false},
      {R"(["\x41"])", false},
      {R"(["\'"])", false},
      {R"(["\u12"])", false},
      {R"(["\u12G4"])", false},
      {"[\"\\", false},
      {"[\"\xC3\"]", false},
      {"[\"\xED\xA0\x80\"]", false},
      {"[\"\xC0\xAF\"]", false},
      {"[\"\xF4\x90\x80\x80\"]", false},
      {"[\f1]", false},
      {"[\v1]", false},
      {"[\xC2\xA0"
       "1]",
       false},
      {"[1]\xE2\x80\xA8", false},
      {"{\"a\" 1}", false},
      {"{\"a\":1 \"b\":2}", false},
      {"[1 2]", false},
      {"{} {}", false},
  };
  return table;
}

TEST(StrictJsonCheck, TakesStrictJsonWithinTheReadersBoundsAndNothingElse) {
  for (const Case& c : cases()) {
    // Some texts are 100000 bytes long, so the trace shows just their start.
    SCOPED_TRACE(c.text.substr(0, 120));
    EXPECT_EQ(strictJsonFacts(c.text).readerTakes, c.taken);
    expectTrueFacts(c.text);
    // Asks the reader even when the check has failed, which tests the table's own claim. The
    // helper asks it for texts the check took.
    if (c.taken) {
      EXPECT_TRUE(readerTakes(c.text));
    }
  }
}

// What lies past the point where the check gives up still counts for the other facts.
TEST(StrictJsonCheck, FindsWideCharactersAndCarriageReturnsAnywhere) {
  // In "{x}" the JSON breaks at the second byte, and in "[1e400, ..." at the number, with the wide
  // character still to come. The three-byte character in the second row lies within the BMP and
  // must not count.
  const struct {
    std::string text;
    bool beyondBmp;
    bool carriageReturn;
  } texts[] = {
      {"[\"\xF0\x9F\x98\x80\"]", true, false},
      {"[\"\xE6\xBD\xAE\"]\r\n", false, true},
      {"{x} \"\xF0\x9F\x98\x80\"\r", true, true},
      {"[\"\\u0000\r\xF0\x9F\x98\x80\"]", true, true},
      {"// \r\n{}", false, true},
      {"[1e400, \"\xF0\x9F\x98\x80\"]", true, false},
      {"", false, false},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.text);
    const StrictJsonFacts facts = strictJsonFacts(t.text);
    EXPECT_EQ(facts.beyondBmp, t.beyondBmp);
    EXPECT_EQ(facts.carriageReturn, t.carriageReturn);
  }
}

// White space is passed in blocks: what stands at any offset of a long run still counts.
TEST(StrictJsonCheck, LooksAtEveryByteOfALongRunOfWhiteSpace) {
  // With 40 spaces the odd byte visits the places inside a block as well as the rest after the
  // last full one.
  for (std::size_t at = 0; at < 40; ++at) {
    std::string text = "[" + std::string(40, ' ') + "1]";
    // Offset 0 is the bracket, so the run starts at 1. A carriage return is white space in JSON,
    // so the text stays valid and just the extra fact changes.
    text[1 + at] = '\r';
    EXPECT_TRUE(strictJsonFacts(text).readerTakes) << at;
    EXPECT_TRUE(strictJsonFacts(text).carriageReturn) << at;
    // Replaces the carriage return of the step before, so that fact must be false again. A form
    // feed is white space to JSON5 but not to strict JSON.
    text[1 + at] = '\f';
    EXPECT_FALSE(strictJsonFacts(text).readerTakes) << at;
    EXPECT_FALSE(strictJsonFacts(text).carriageReturn) << at;
  }
}

// Texts a few edits away from the table's, from a fixed seed: wherever the check takes one,
// the reader must take it.
TEST(StrictJsonCheck, TheReaderTakesEveryMutantTheCheckTakes) {
  std::vector<std::string> seeds;
  for (const Case& c : cases()) {
    // Leaves out the very long texts, where almost every edit would land in filler and each round
    // would be slow. nested(1000) has exactly 2000 bytes and drops out as well.
    if (c.text.size() < 2000) seeds.push_back(c.text);
  }
  // Besides single tokens there are pieces that break a bound at once: a lone UTF-8 lead byte, a
  // number of 20 digits, a huge exponent and a control character.
  static constexpr std::string_view kPieces[] = {"{",
                                                 "}",
                                                 "[",
                                                 "]",
                                                 "\"",
                                                 ":",
                                                 ",",
                                                 "\\",
                                                 " ",
                                                 "\n",
                                                 "\r",
                                                 "0",
                                                 "1",
                                                 "9",
                                                 "e",
                                                 "E",
                                                 ".",
                                                 "+",
                                                 "-",
                                                 "t",
                                                 "n",
                                                 "u",
                                                 "/",
                                                 "a",
                                                 "\xF0\x9F\x8C\x8A",
                                                 "\xE6\xBD\xAE",
                                                 "\xEF\xBB\xBF",
                                                 "\xC3",
                                                 "99999999999999999999",
                                                 "e999",
                                                 "\x01"};
  // The engine's sequence is fixed by the standard but the distribution's is not, so another
  // standard library may build other mutants from the same seed.
  std::mt19937 random(22);
  // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap around to the largest size.
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  int taken = 0;
  for (int k = 0; k < 20000; ++k) {
    std::string text = seeds[pick(seeds.size())];
    for (std::size_t edits = 1 + pick(3); edits > 0; --edits) {
      // The size itself is a valid place and means the end of the text, which also keeps pick away
      // from 0 when the text is empty.
      const std::size_t at = pick(text.size() + 1);
      const std::string_view piece = kPieces[pick(std::size(kPieces))];
      switch (pick(3)) {
        case 0:
          text.insert(at, piece);
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1);
          break;
        default:
          // At the end there is nothing to replace, so a count of 0 turns this into an append.
          text.replace(at, at < text.size() ? 1 : 0, piece);
          break;
      }
    }
    SCOPED_TRACE(text.substr(0, 200));
    expectTrueFacts(text);
    taken += strictJsonFacts(text).readerTakes ? 1 : 0;
    // One broken mutant is enough to go on; without the break a single fault could print thousands
    // of failures.
    if (HasFailure()) break;
  }
  // Else the mutants would test nothing.
  EXPECT_GT(taken, 1000);
}

// Real applications' element files are strict JSON within the bounds.
TEST(StrictJsonCheck, TakesEveryShippedElementFile) {
  const std::vector<std::filesystem::path> files = testing::shippedElementFiles();
  // With no files found the loop would pass without testing anything.
  ASSERT_FALSE(files.empty());
  for (const std::filesystem::path& path : files) {
    SCOPED_TRACE(path.string());
    const std::string text = testing::readFile(path);
    EXPECT_TRUE(strictJsonFacts(text).readerTakes);
    expectTrueFacts(text);
  }
}

}  // namespace
}  // namespace quorvel::utils::json
