#include "utils/json/json5_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "read_file.h"
#include "utils/json/json5_parser.h"
#include "utils/json/json_storage.h"

namespace quorvel::utils::json {
namespace {

using Members = std::vector<std::pair<std::string, JsonDocument>>;

JsonDocument str(std::string s) {
  return JsonDocument::string(s);
}
JsonDocument integer(std::int64_t n) {
  return JsonDocument::signedInteger(n);
}
JsonDocument real(double d) {
  return JsonDocument::number(d);
}
JsonDocument arr(const std::vector<JsonDocument>& elements) {
  return JsonDocument::array(elements);
}
JsonDocument obj(Members members) {
  return JsonDocument::object(std::move(members));
}

std::string describe(const Expected<JsonDocument, Json5Error>& result) {
  if (result) return "a value";
  const Json5Error& e = result.error();
  return std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message;
}

// A case either reads as `value` or fails with `error`.
struct Case {
  std::string text;
  std::optional<JsonDocument> value;
  std::string error = {};
};

void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const auto result = parseJson5(c.text);
    if (c.value) {
      ASSERT_TRUE(result) << describe(result);
      EXPECT_EQ(result.value(), *c.value);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message, c.error);
    }
  }
}

using testing::readFile;

TEST(Json5Reader, ConformanceSuiteByExtension) {
  const std::filesystem::path root = std::filesystem::path(QUORVEL_TESTDATA_DIR) / "json5-tests";
  // Valid JSON5, but our number rules refuse a sign before 0x and a plus before Infinity.
  const std::set<std::string> refusedByNumberRules = {
      "negative-hexadecimal.json5", "negative-zero-hexadecimal.json5", "positive-hexadecimal.json5",
      "positive-zero-hexadecimal.json5", "positive-infinity.json5"};
  int parsed = 0;
  int failed = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string extension = entry.path().extension().string();
    const std::string name = entry.path().filename().string();
    if (extension != ".json" && extension != ".json5" && extension != ".js" &&
        extension != ".txt") {
      continue;
    }
    SCOPED_TRACE(entry.path().string());
    const auto result = parseJson5(readFile(entry.path()));
    const bool mustParse =
        (extension == ".json" || extension == ".json5") && !refusedByNumberRules.count(name);
    EXPECT_EQ(result.hasValue(), mustParse) << describe(result);
    ++(mustParse ? parsed : failed);
  }
  // Guards against a wrong folder, where the loop would pass vacuously.
  EXPECT_GT(parsed, 50);
  EXPECT_GT(failed, 20);
}

TEST(Json5Reader, NumberRepresentations) {
  expectCases({
      {"0", integer(0)},
      {"-0", integer(0)},
      {"+42", integer(42)},
      {"-42", integer(-42)},
      {"9223372036854775807", integer(INT64_MAX)},
      {"-9223372036854775808", integer(INT64_MIN)},
      {"0xC8", integer(200)},
      {"0Xc8", integer(200)},
      {"0xc8e4", integer(0xc8e4)},
      {"0xFFFFFFFF", integer(0xFFFFFFFF)},
      {"0x00000000000000000001", integer(1)},
      {"1.5", real(1.5)},
      {".5", real(0.5)},
      {"5.", real(5.0)},
      {"+.5", real(0.5)},
      {"-5.", real(-5.0)},
      {"1e3", real(1000.0)},
      {"1E+3", real(1000.0)},
      {"1e-3", real(0.001)},
      {"0e0", real(0.0)},
      {"5.e1", real(50.0)},
      {"1e-400", real(0.0)},
      {"0.0000001e-330", real(0.0)},
      {"1e308", real(1e308)},
      {"0.1", real(0.1)},
      {"2.2250738585072011e-308", real(2.2250738585072011e-308)},
      {"9007199254740993.0", real(9007199254740992.0)},
      {"NaN", JsonDocument::null()},
      {"-NaN", JsonDocument::null()},
      {"Infinity", JsonDocument::null()},
      {"-Infinity", JsonDocument::null()},
      {"[NaN, -Infinity]", arr({JsonDocument::null(), JsonDocument::null()})},
      {"9223372036854775808", std::nullopt, "integer out of range"},
      {"-9223372036854775809", std::nullopt, "integer out of range"},
      {"99999999999999999999999999", std::nullopt, "integer out of range"},
      {"0x100000000", std::nullopt, "integer out of range"},
      {"0x10000000000000000000000", std::nullopt, "integer out of range"},
      {"-0x1", std::nullopt, "signed hexadecimal number"},
      {"+0x1", std::nullopt, "signed hexadecimal number"},
      {"1e400", std::nullopt, "non-finite number"},
      {"-1e400", std::nullopt, "non-finite number"},
      {"1234.5e99999999999999999999", std::nullopt, "non-finite number"},
      {"+Infinity", std::nullopt, "non-finite number"},
      {"+NaN", std::nullopt, "non-finite number"},
      {"0x", std::nullopt, "invalid number"},
      {"01", std::nullopt, "invalid number"},
      {"-01", std::nullopt, "invalid number"},
      {".", std::nullopt, "invalid number"},
      {"-", std::nullopt, "invalid number"},
      {"1e", std::nullopt, "invalid number"},
      {"1e+", std::nullopt, "invalid number"},
      {".e1", std::nullopt, "invalid number"},
      {"Inf", std::nullopt, "invalid number"},
  });
}

// Short decimal fractions are read without from_chars: every one must still be the nearest
// double, bit for bit what from_chars gives, on either side of the length where the reader
// hands over to it.
TEST(Json5Reader, DecimalFractionsReadAsTheNearestDouble) {
  std::mt19937_64 random(22);
  for (int round = 0; round < 100000; ++round) {
    const int digits = 1 + static_cast<int>(random() % 18);
    std::string literal = random() % 2 ? "-" : "";
    std::string whole, fraction;
    const int point = static_cast<int>(random() % static_cast<std::uint64_t>(digits + 1));
    for (int i = 0; i < digits; ++i) {
      (i < point ? whole : fraction) += static_cast<char>('0' + random() % 10);
    }
    std::string body = whole + "." + fraction;
    if (body.front() == '0' && body.size() > 1 && body[1] != '.') body.front() = '1';
    literal += body;
    double expected = 0;
    ASSERT_EQ(std::from_chars(literal.data(), literal.data() + literal.size(), expected).ec,
              std::errc())
        << literal;
    const auto result = parseJson5(literal);
    ASSERT_TRUE(result) << literal << ": " << describe(result);
    ASSERT_EQ(result->kind(), JsonValue::Kind::Double) << literal;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(result->asDouble()),
              std::bit_cast<std::uint64_t>(expected))
        << literal;
  }
}

TEST(Json5Reader, OneBadNumberFailsTheWholeText) {
  for (const char* bad : {"9223372036854775808", "0x100000000", "-0x1", "1e400"}) {
    const std::string text = std::string("{ targets: [{ name: 'default', n: ") + bad + " }] }";
    EXPECT_FALSE(parseJson5(text)) << text;
  }
}

TEST(Json5Reader, NegativeZeroStaysOnlyInDoubles) {
  const auto integral = parseJson5("-0");
  ASSERT_TRUE(integral);
  EXPECT_EQ(integral->kind(), JsonValue::Kind::Signed);
  for (const char* text : {"-0.0", "-.0", "-0.", "-0e0", "-1e-400"}) {
    const auto result = parseJson5(text);
    ASSERT_TRUE(result) << text;
    ASSERT_EQ(result->kind(), JsonValue::Kind::Double) << text;
    EXPECT_TRUE(std::signbit(result->asDouble())) << text;
  }
}

TEST(Json5Reader, LastDuplicateKeyWins) {
  expectCases({
      {"{a: 1, a: 2}", obj({{"a", integer(2)}})},
      {"{targets: [1], name: 'x', targets: {b: true}}",
       obj({{"name", str("x")}, {"targets", obj({{"b", JsonDocument::boolean(true)}})}})},
      {"{'a': 1, \"a\": 2, a: 3, \\u0061: 4}", obj({{"a", integer(4)}})},
      {"{b: 1, a: {c: 1, c: null}}",
       obj({{"a", obj({{"c", JsonDocument::null()}})}, {"b", integer(1)}})},
  });
  // Large objects take another sorting path: each key of 40 written three times, last wins.
  std::string large = "{";
  for (int round = 0; round < 3; ++round) {
    for (int k = 39; k >= 0; --k) {
      large += 'k';
      large += std::to_string(k);
      large += ':';
      large += std::to_string(round);
      large += ',';
    }
  }
  large += '}';
  const auto many = parseJson5(large);
  ASSERT_TRUE(many) << describe(many);
  ASSERT_EQ(many->asObject().size(), 40u);
  for (std::size_t i = 0; i < 40; ++i) {
    if (i > 0) {
      EXPECT_LT(many->asObject()[i - 1].key.text(), many->asObject()[i].key.text());
    }
    EXPECT_EQ(many->asObject()[i].value, integer(2));
  }

  const auto result = parseJson5("{z: 1, y: 2, z: 3}");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->asObject().size(), 2u);
  EXPECT_EQ(result->asObject()[0].key.text(), "y");
}

// Objects come out sorted by key bytes, the last of equal keys winning, whatever order the
// keys are written in: already sorted, reversed, shuffled, with repeats, on both sides of
// the size where sorting changes method.
TEST(Json5Reader, MembersSortedAndUniqueForAnyKeyOrder) {
  const std::vector<std::string> pool = {"",  "a",        "A",    "aa",          "ab", "b",
                                         "B", "\xC3\xA9", "\x7F", "a\\u0000",    "$",  "_z",
                                         "z", "zz",       "za",   "\xE6\xA8\xA1"};
  std::vector<std::vector<std::string>> orders = {
      {},
      {"a", "b", "z"},
      {"z", "b", "a"},
      {"a", "a"},
      {"b", "a", "b", "a"},
      {"", "a", ""},
      {"aa", "a", "ab"},
      {"\xC3\xA9", "z", "\x7F"},
      {"a\\u0000", "a", "a\\u0000"},
  };
  std::mt19937 random(7);
  for (const std::size_t size : {2u, 5u, 15u, 16u, 17u, 24u, 40u}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<std::string> keys;
      for (std::size_t k = 0; k < size; ++k) keys.push_back(pool[random() % pool.size()]);
      if (round == 0) std::sort(keys.begin(), keys.end());
      orders.push_back(std::move(keys));
    }
  }
  for (const std::vector<std::string>& keys : orders) {
    std::string text = "{";
    std::map<std::string, std::int64_t> expected;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      text += "\"" + keys[k] + "\": " + std::to_string(k) + ",";
      const std::string bytes = keys[k] == "a\\u0000" ? std::string("a\0", 2) : keys[k];
      expected[bytes] = static_cast<std::int64_t>(k);
    }
    text += "}";
    SCOPED_TRACE(::testing::PrintToString(text));
    const auto result = parseJson5(text);
    ASSERT_TRUE(result) << describe(result);
    Members want;
    for (const auto& [key, index] : expected) want.emplace_back(key, integer(index));
    EXPECT_EQ(result.value(), obj(std::move(want)));
  }
}

// The same orders in one document, each twice in a row and then all again: an object whose
// keys come as those of an object before it may be put in order as that one was, and one
// whose keys differ must not be.
TEST(Json5Reader, MembersSortedAndUniqueAcrossObjectsOfOneDocument) {
  const std::vector<std::vector<std::string>> orders = {
      {"b", "a"},      {"a", "b"},      {"b", "a", "b"}, {"b", "b", "a"},      {"c", "a", "b"},
      {"c", "b", "a"}, {"b", "c", "a"}, {"b", "a"},      {"z", "y", "x", "w"}, {"y", "z", "w", "x"},
  };
  std::string text = "[";
  std::vector<JsonDocument> want;
  int next = 0;
  const auto add = [&](const std::vector<std::string>& keys) {
    text += "{";
    std::map<std::string, std::int64_t> expected;
    for (const std::string& key : keys) {
      text += key + ": " + std::to_string(next) + ",";
      expected[key] = next++;
    }
    text += "},";
    Members members;
    for (const auto& [key, value] : expected) members.emplace_back(key, integer(value));
    want.push_back(obj(std::move(members)));
  };
  for (const auto& keys : orders) {
    add(keys);
    add(keys);
  }
  for (const auto& keys : orders) add(keys);
  text += "]";
  SCOPED_TRACE(text);
  const auto result = parseJson5(text);
  ASSERT_TRUE(result) << describe(result);
  EXPECT_EQ(result.value(), arr(want));
}

TEST(Json5Reader, ExactlyOneValueAmidSpaceAndComments) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string nbsp = "\xC2\xA0";
  const std::string lineSeparator = "\xE2\x80\xA8";
  const std::string ideographicSpace = "\xE3\x80\x80";  // Zs
  expectCases({
      {"  // lead\n/* block */ 1 // trail", integer(1)},
      {"/**/1/**/", integer(1)},
      {"/* a ** b */[1,/*x*/2,]//", arr({integer(1), integer(2)})},
      {"// comment ends at CR\r1", integer(1)},
      {"// comment ends at U+2028" + lineSeparator + "1", integer(1)},
      {bom + "{}", obj({})},
      {"\t\v\f " + nbsp + ideographicSpace + lineSeparator + "\xE2\x80\xA9" + "true\r\n",
       JsonDocument::boolean(true)},
      {"[1,]", arr({integer(1)})},
      {"{a:1,}", obj({{"a", integer(1)}})},
      {"", std::nullopt, "unexpected end of text"},
      {"  /* only a comment */ ", std::nullopt, "unexpected end of text"},
      {"1 2", std::nullopt, "unexpected character '2'"},
      {"{} []", std::nullopt, "unexpected character '['"},
      {"null null", std::nullopt, "unexpected character 'n'"},
      {"/* open", std::nullopt, "unterminated comment"},
      {"1 /", std::nullopt, "unexpected character '/'"},
      {"[,]", std::nullopt, "unexpected character ','"},
      {"[1,,]", std::nullopt, "unexpected character ','"},
      {"{,}", std::nullopt, "unexpected character ','"},
      {"[1 2]", std::nullopt, "unexpected character '2'"},
      {"[1}", std::nullopt, "unexpected character '}'"},
      {"{a 1}", std::nullopt, "expected ':'"},
      {"[", std::nullopt, "unexpected end of text"},
      {"{a:1", std::nullopt, "unexpected end of text"},
      {"\x01", std::nullopt, "unexpected character U+0001"},
      {"\xE2\x80\x8B"
       "1",
       std::nullopt, "unexpected character '\xE2\x80\x8B'"},  // ZWSP: Cf
      {"tru", std::nullopt, "unexpected character 't'"},
      {"undefined", std::nullopt, "unexpected character 'u'"},
  });
}

// A default view points nowhere; it reads as any empty text does.
TEST(Json5Reader, AnEmptyViewWithoutStorageIsAnEmptyText) {
  const auto result = parseJson5(std::string_view{});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "unexpected end of text");
  EXPECT_EQ(result.error().line, 1u);
  EXPECT_EQ(result.error().column, 1u);
}

TEST(Json5Reader, ErrorsCarryLineAndCodePointColumn) {
  struct Position {
    std::string text;
    std::uint32_t line;
    std::uint32_t column;
  };
  const Position cases[] = {
      {"", 1, 1},
      {"[1,\n  x]", 2, 3},
      {"[\r\n\r\n 01]", 3, 2},
      {"[\r\r 01]", 3, 2},
      {"['\xC3\xBC\xC3\xBC', x]", 1, 8},  // two-byte characters count once
      {"['\xF0\x9F\x98\x80', x]", 1, 7},
      {"[\xE2\x80\xA8x]", 2, 1},
      {"[\xE2\x80\xA9 x]", 2, 2},
      {"{\n  'a': \"open\n}", 2, 8},  // an unterminated string points at its quote
      {"\n\n/* never closed", 3, 1},
      {"[1, '\\1']", 1, 6},
      {"[0x1, -0x1]", 1, 7},
      {"['a', '\xFF']", 1, 8},
  };
  for (const Position& c : cases) {
    const auto result = parseJson5(c.text);
    ASSERT_FALSE(result) << ::testing::PrintToString(c.text);
    EXPECT_EQ(result.error().line, c.line) << ::testing::PrintToString(c.text);
    EXPECT_EQ(result.error().column, c.column) << ::testing::PrintToString(c.text);
  }
}

TEST(Json5Reader, StringEscapes) {
  expectCases({
      {R"('plain')", str("plain")},
      {R"("it's")", str("it's")},
      {R"('say "hi"')", str("say \"hi\"")},
      {R"('\'\"\\\/')", str("'\"\\/")},
      {R"("\b\f\n\r\t\v")", str("\b\f\n\r\t\v")},
      {R"('\0')", str(std::string(1, '\0'))},
      {R"('\0a')", str(std::string("\0a", 2))},
      {R"('\x41\x7e\xFF')", str("A~\xC3\xBF")},
      {R"('\u0041\u00e9\u4E2D')", str("A\xC3\xA9\xE4\xB8\xAD")},
      {R"('\uD83C\uDFBC')", str("\xF0\x9F\x8E\xBC")},
      {R"('\a\c\q\ ')", str("acq ")},
      {"'tab\tinside'", str("tab\tinside")},
      {"'a\\\nb'", str("ab")},
      {"'a\\\r\nb'", str("ab")},
      {"'a\\\rb'", str("ab")},
      {"'a\\\xE2\x80\xA8"
       "b'",
       str("ab")},
      {"'a\\\xE2\x80\xA9"
       "b'",
       str("ab")},
      {"'a\xE2\x80\xA8"
       "b'",
       str("a\xE2\x80\xA8"
           "b")},  // allowed unescaped
      {"'\\\xC3\xA9'", str("\xC3\xA9")},
      {"'\xE4\xB8\xAD\xE6\x96\x87 \\n'", str("\xE4\xB8\xAD\xE6\x96\x87 \n")},
      {R"('\1')", std::nullopt, "invalid escape"},
      {R"('\9')", std::nullopt, "invalid escape"},
      {R"('\01')", std::nullopt, "invalid escape"},
      {R"('\x4')", std::nullopt, "invalid escape"},
      {R"('\xZZ')", std::nullopt, "invalid escape"},
      {R"('\u12')", std::nullopt, "invalid escape"},
      {R"('\u{41}')", std::nullopt, "invalid escape"},
      {"'a\nb'", std::nullopt, "unterminated string"},
      {"'a\rb'", std::nullopt, "unterminated string"},
      {"'abc", std::nullopt, "unterminated string"},
      {"'abc\\", std::nullopt, "unterminated string"},
      {"\"mixed'", std::nullopt, "unterminated string"},
  });
}

// Profiles are read without a check of their own that they are UTF-8: the reader must fail on
// every ill-formed sequence, wherever in the text it stands.
TEST(Json5Reader, EveryByteThatIsNotUtf8FailsTheRead) {
  const std::vector<std::string> illFormed = {"\x80",
                                              "\xBF",
                                              "\xC0\x80",
                                              "\xC1\xBF",
                                              "\xC3",
                                              "\xE0\x80\x80",
                                              "\xED\xA0\x80",
                                              "\xE4\xB8",
                                              "\xF0\x80\x80\x80",
                                              "\xF4\x90\x80\x80",
                                              "\xF5\x80\x80\x80",
                                              "\xFE",
                                              "\xFF",
                                              "\xE4\xB8\x41"};
  // Where a byte may stand: X marks it.
  const std::vector<std::string> places = {"X",
                                           "X{}",
                                           "{}X",
                                           "{}\nX",
                                           "{ X: 1 }",
                                           "{ aX: 1 }",
                                           "{ 'X': 1 }",
                                           "{ \"X\": 1 }",
                                           "['aX']",
                                           "[\"X\"]",
                                           "['a\\nX']",
                                           "[1,X 2]",
                                           "[1, 2X]",
                                           "// X\n[]",
                                           "[] // X",
                                           "/* X */ []",
                                           "[] /* X */",
                                           "[/*\n X*/]",
                                           "{ a: 'x', bX: 2 }"};
  for (const std::string& sequence : illFormed) {
    for (const std::string& place : places) {
      std::string text = place;
      text.replace(text.find('X'), 1, sequence);
      SCOPED_TRACE(::testing::PrintToString(text));
      const auto result = parseJson5(text);
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message, "invalid UTF-8");
    }
  }
}

// Plain runs of a string are scanned several bytes at a time: whatever ends a run must be
// seen at any offset, for either quote, before and after an escape, with and without
// bytes after it in the text.
TEST(Json5Reader, StringRunsEndWhereverTheirEndStands) {
  struct Stop {
    std::string written;  // between the run and the rest
    std::optional<std::string> read;
    std::string error = {};
  };
  for (const char quote : {'"', '\''}) {
    const std::string other(1, quote == '"' ? '\'' : '"');
    const std::vector<Stop> stops = {
        {other, other},
        {"\\n", "\n"},
        {"\\" + std::string(1, quote), std::string(1, quote)},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xE6\xA8\xA1", "\xE6\xA8\xA1"},
        {"\x7F", "\x7F"},
        {"\n", std::nullopt, "unterminated string"},
        {"\r", std::nullopt, "unterminated string"},
        {"\xFF", std::nullopt, "invalid UTF-8"},
        {"\x80", std::nullopt, "invalid UTF-8"},
    };
    for (std::size_t length = 0; length <= 40; ++length) {
      const std::string run(length, 'a');
      for (const std::string& rest : {std::string(), std::string("b"), std::string(19, 'c')}) {
        std::vector<Case> cases = {
            {quote + run + rest + quote, str(run + rest)},
            {quote + run + rest, std::nullopt, "unterminated string"},
            // A run that follows an escape.
            {quote + std::string("\\t") + run + rest + quote, str("\t" + run + rest)},
        };
        for (const Stop& stop : stops) {
          const std::string text = quote + run + stop.written + rest + quote;
          if (stop.read) {
            cases.push_back({text, str(run + *stop.read + rest)});
            cases.push_back({quote + std::string("\\t") + run + stop.written + rest + quote,
                             str("\t" + run + *stop.read + rest)});
          } else {
            cases.push_back({text, std::nullopt, stop.error});
          }
        }
        expectCases(cases);
      }
    }
  }
}

TEST(Json5Reader, LoneSurrogateEscapesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  expectCases({
      {R"('\uD800')", str(fffd)},
      {R"('\uDC00')", str(fffd)},
      {R"('\uDFBC\uD83C')", str(fffd + fffd)},
      {R"('\uD83Cx')", str(fffd + "x")},
      {R"('\uD83C\u0041')", str(fffd + "A")},
      {R"('\uD83C\uD83C\uDFBC')", str(fffd + "\xF0\x9F\x8E\xBC")},
      {R"('\uD83C\n')", str(fffd + "\n")},
  });
}

TEST(Json5Reader, InvalidUtf8FailsWhereverItStands) {
  for (const std::string& text :
       std::vector<std::string>{"'\xFF'", "'ok \xC3'", "// \xED\xA0\x80\n1", "/* \xC0\xAF */ 1",
                                "1 \xE2\x80", "{k\xFF: 1}", "'\\\xFF'", "\xF4\x90\x80\x80"}) {
    const auto result = parseJson5(text);
    ASSERT_FALSE(result) << ::testing::PrintToString(text);
    EXPECT_EQ(result.error().message, "invalid UTF-8") << ::testing::PrintToString(text);
  }
  // A real U+FFFD is well-formed text.
  expectCases({{"'\xEF\xBF\xBD'", str("\xEF\xBF\xBD")}});
}

// Comments, strings and names are scanned a run at a time: a bad sequence fails at its lead
// byte wherever it stands in a run, after good non-ASCII text, and when the text ends inside
// it.
TEST(Json5Reader, InvalidUtf8FailsAtItsLeadByte) {
  struct Position {
    std::string text;
    std::uint32_t column;
  };
  const Position cases[] = {
      {"// \xE6\xA8", 4},                // cut short at the end, in a line comment
      {"1 // \xE6\xA8\xA1\xE6\xA8", 7},  // after a good character
      {"// \xE6\xA8x\n1", 4},            // cut short mid-run
      {"// ok\x80", 6},                  // a lone continuation byte
      {"// \xF4\x90\x80\x80\n1", 4},     // above U+10FFFF
      {"// \xE0\x80\xAF\n1", 4},         // overlong
      {"/* \xE6\xA8\xA1 \xED\xA0\x80 */ 1", 6},
      {"/* \xE6", 4},
      {"/* *\xFF */ 1", 5},
      {"'\xE6\xA8\xA1\xE6\xA8'", 3},
      {"\"\xE6\xA8", 2},
      {"'ab\xC3'", 4},
      {"\"a\xF0\x9F\x98\"", 3},
      {"'a\\n\xC0\xAF'", 5},  // in the part after an escape
      // past good text, chunks before the quote that ends the run
      {"'\xC3\xA9"
       "aaaaaaaaaaaaaaaaaaaa\xE6\xA8"
       "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb'",
       23},
      {"{\xC3\xA9\xC3: 1}", 3},  // an unquoted name
      {"[1, 2] \xE2\x80", 8},    // where space may stand
  };
  for (const Position& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const auto result = parseJson5(c.text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "invalid UTF-8");
    EXPECT_EQ(result.error().line, 1u);
    EXPECT_EQ(result.error().column, c.column);
  }
  // Runs that end on good multi-byte text at the very end, or on a line separator.
  expectCases({
      {"1 // \xE6\xA8\xA1", integer(1)},
      {"1 /* \xF0\x9F\x98\x80 */", integer(1)},
      {"'\xE6\xA8\xA1'", str("\xE6\xA8\xA1")},
      {"// \xE6\xA8\xA1\xE2\x80\xA8 2", integer(2)},
      {"// \xE6\xA8\xA1\xE2\x80\xA9 3", integer(3)},
      {"// \xE2\x80\xAA 4", std::nullopt, "unexpected end of text"},
  });
}

TEST(Json5Reader, IdentifierKeys) {
  expectCases({
      {"{a: 1}", obj({{"a", integer(1)}})},
      {"{$_a1: 1}", obj({{"$_a1", integer(1)}})},
      {"{_: 1, $: 2}", obj({{"$", integer(2)}, {"_", integer(1)}})},
      {"{\\u0061: 1}", obj({{"a", integer(1)}})},
      {"{a\\u0062c: 1}", obj({{"abc", integer(1)}})},
      {"{sig\\u03A3ma: 1}", obj({{"sig\xCE\xA3ma", integer(1)}})},
      {"{x\\u0031: 1}", obj({{"x1", integer(1)}})},
      {"{\xC3\xBCml\xC3\xA5\xC3\xBBt: 1}", obj({{"\xC3\xBCml\xC3\xA5\xC3\xBBt", integer(1)}})},
      {"{\xE4\xB8\xAD: 1}", obj({{"\xE4\xB8\xAD", integer(1)}})},
      {"{a\xE2\x80\x8C"
       "b: 1}",
       obj({{"a\xE2\x80\x8C"
             "b",
             integer(1)}})},                                 // ZWNJ
      {"{a\xCC\x81: 1}", obj({{"a\xCC\x81", integer(1)}})},  // combining mark continues
      {"{\xF0\x90\x80\x80: 1}", obj({{"\xF0\x90\x80\x80", integer(1)}})},  // astral letter
      {"{1a: 1}", std::nullopt, "unexpected character '1'"},
      {"{-a: 1}", std::nullopt, "unexpected character '-'"},
      {"{a-b: 1}", std::nullopt, "expected ':'"},
      {"{\xCC\x81: 1}", std::nullopt, "unexpected character '\xCC\x81'"},
      {"{\\u0031a: 1}", std::nullopt, "invalid identifier"},
      {"{a\\u002D: 1}", std::nullopt, "invalid identifier"},
      {"{\\x61: 1}", std::nullopt, "invalid identifier"},
      {"{\\u006: 1}", std::nullopt, "invalid identifier"},
      {"{\\uD800\\uDC00: 1}", std::nullopt, "invalid identifier"},
      {"{a: b}", std::nullopt, "unexpected character 'b'"},
  });
}

TEST(Json5Reader, ReservedWordsAreKeys) {
  expectCases({
      {"{null: 1, true: 2, false: 3, if: 4, class: 5, Infinity: 6, NaN: 7, new: 8}",
       obj({{"Infinity", integer(6)},
            {"NaN", integer(7)},
            {"class", integer(5)},
            {"false", integer(3)},
            {"if", integer(4)},
            {"new", integer(8)},
            {"null", integer(1)},
            {"true", integer(2)}})},
  });
}

TEST(Json5Reader, NestingIsBoundedWithoutRecursion) {
  const std::size_t deep = 1'000'000;
  std::string arrays(deep, '[');
  arrays.append(deep, ']');
  std::string objects;
  objects.reserve(deep * 6);
  for (std::size_t i = 0; i < deep; ++i) objects += "{\"a\":";
  objects += "1";
  objects.append(deep, '}');
  for (const std::string* text : {&arrays, &objects}) {
    const auto result = parseJson5(*text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "nesting too deep");
  }

  const auto nested = [](std::uint32_t depth) {
    std::string text(depth, '[');
    text.append(depth, ']');
    return text;
  };
  EXPECT_TRUE(parseJson5(nested(kMaxJson5Depth)));
  const auto tooDeep = parseJson5(nested(kMaxJson5Depth + 1));
  ASSERT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error().column, kMaxJson5Depth + 1);
}

TEST(Json5Reader, ArbitraryInputNeverCrashes) {
  std::mt19937 random(20240601);
  const std::string alphabet[] = {"{",
                                  "}",
                                  "[",
                                  "]",
                                  ":",
                                  ",",
                                  "'",
                                  "\"",
                                  "\\",
                                  "/",
                                  "*",
                                  "\n",
                                  "\r",
                                  " ",
                                  "a",
                                  "0",
                                  "x",
                                  "1",
                                  "e",
                                  ".",
                                  "-",
                                  "+",
                                  "u",
                                  "D8",
                                  "true",
                                  "null",
                                  "NaN",
                                  "Infinity",
                                  "\xE2\x80\xA8",
                                  "\xC3",
                                  "\xFF",
                                  "\xEF\xBB\xBF",
                                  "\\u",
                                  "//",
                                  "/*",
                                  "*/"};
  const std::string seed = "{a: [1, 'two', {\"three\": 0x3, four: .4e1}], /* c */ b: -Infinity,}";
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    if (round % 2 == 0) {
      const std::size_t length = random() % 64;
      for (std::size_t k = 0; k < length; ++k) {
        text += round % 4 == 0 ? std::string(1, static_cast<char>(random()))
                               : alphabet[random() % std::size(alphabet)];
      }
    } else {
      text = seed;
      for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
        text[random() % text.size()] = static_cast<char>(random());
      }
    }
    const auto result = parseJson5(text);
    if (!result) {
      EXPECT_GE(result.error().line, 1u);
      EXPECT_GE(result.error().column, 1u);
      EXPECT_FALSE(result.error().message.empty());
    }
  }
}

// The scanners that pass many bytes at once stop where a byte-by-byte loop stops, from every
// start and for every bound, across the lengths where they hand over to narrower steps.
TEST(Json5Reader, WideScannersStopWhereBytewiseOnesDo) {
  namespace d = json5_detail;
  std::mt19937 random(2212);
  const std::string alphabet = std::string("aZ_$09 \t\n\r\v\f'\"\\/:{-.") + "\x80\xC3\xFF";
  const auto bytewise = [](const char* p, const char* end, auto continues) {
    while (p < end && continues(static_cast<unsigned char>(*p))) ++p;
    return p;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 48, ' ');
    for (char& c : text) {
      // Mostly long runs of one kind, so that the wide steps see whole blocks of it.
      c = random() % 3 ? (round % 2 ? 'k' : ' ') : alphabet[random() % alphabet.size()];
    }
    const char* const begin = text.data();
    for (std::size_t from = 0; from <= text.size(); ++from) {
      const char* const end = begin + text.size() - random() % (text.size() - from + 1);
      const char* const p = begin + from;
      for (const char quote : {'"', '\''}) {
        const char* const stop = bytewise(p, end, [quote](unsigned char c) {
          return c != static_cast<unsigned char>(quote) && c != '\\' && c != '\n' && c != '\r';
        });
        bool high = false;
        EXPECT_EQ(d::endOfStringText(p, end, quote, high), stop) << text << " from " << from;
        // Only the bytes before the stop count.
        EXPECT_EQ(high, std::any_of(p, stop, [](char c) { return (c & 0x80) != 0; }))
            << text << " from " << from;
      }
      EXPECT_EQ(d::endOfAsciiIdentifier(p, end),
                bytewise(p, end,
                         [](unsigned char c) {
                           return c < 0x80 && (d::isAsciiIdStart(static_cast<char>(c)) ||
                                               d::isDigit(static_cast<char>(c)));
                         }))
          << text << " from " << from;
      EXPECT_EQ(d::endOfAsciiSpace(p, end), bytewise(p, end,
                                                     [](unsigned char c) {
                                                       return c == ' ' || c == '\t' || c == '\n' ||
                                                              c == '\r' || c == '\v' || c == '\f';
                                                     }))
          << text << " from " << from;
    }
  }
}

// A document that views its text reads as one that copies it, and keeps the text alive
// after every other holder let it go (the sanitizer build sees a read of freed memory).
TEST(Json5Reader, ADocumentViewingItsTextKeepsIt) {
  const std::string texts[] = {
      R"({a: "plain", b: 'single', c: "esc\u0041ped", d: ["", "x\
y", "ü中"], "q": "last"})",
      R"(["one", "two", "one", "", 'it\'s'])",
      R"("a lone string")",
  };
  for (const std::string& source : texts) {
    auto owner = std::make_shared<const std::string>(source);
    auto viewing = parseJson5(*owner, owner);
    ASSERT_TRUE(viewing) << source;
    owner.reset();
    auto copying = parseJson5(source);
    ASSERT_TRUE(copying) << source;
    EXPECT_EQ(*viewing, *copying) << source;
  }
  auto owner = std::make_shared<const std::string>(R"({k: "in the text"})");
  const std::string_view text = *owner;
  auto document = parseJson5(text, owner);
  ASSERT_TRUE(document);
  const std::string_view value = document->find("k")->asString();
  EXPECT_EQ(value, "in the text");
  EXPECT_GE(value.data(), text.data());
  EXPECT_LT(value.data(), text.data() + text.size());
  owner.reset();
  const JsonDocument kept = *document;
  EXPECT_EQ(std::string(kept.find("k")->asString()), "in the text");
}

TEST(Json5Reader, ShortCopiesCopyEveryByteAndNoMore) {
  std::string source(40, '\0');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('A' + i);
  for (std::size_t size = 0; size <= source.size(); ++size) {
    std::string target(source.size() + 8, '.');
    copyBytes(target.data() + 4, source.data(), size);
    EXPECT_EQ(target, std::string(4, '.') + source.substr(0, size) +
                          std::string(source.size() + 4 - size, '.'))
        << size;
  }
}

TEST(Json5Reader, ReadsAHundredMegabytes) {
  const std::string padding(180, 'p');
  std::string text = "[\n";
  std::size_t count = 0;
  while (text.size() < 100'000'000) {
    text += "  {name: 'entry', id: " + std::to_string(count) + ", path: \"" + padding + "\"},\n";
    ++count;
  }
  text += "]\n";
  const auto result = parseJson5(text);
  ASSERT_TRUE(result) << describe(result);
  ASSERT_EQ(result->asArray().size(), count);
  EXPECT_EQ(*result->asArray().back().find("id"), integer(static_cast<std::int64_t>(count - 1)));
}

// The census sizes the tape of a document without a walk of its tree: it must count every
// value the text held, the outermost one and those of replaced members included, and the
// bytes of strings as read (escapes resolved), never fewer than the tree holds.
TEST(Json5Census, CountsWhatTheTextHeld) {
  struct CensusCase {
    const char* text;
    JsonCensus expected;  // scalars, numbers, strings, stringBytes, containers
  };
  const CensusCase cases[] = {
      {"null", {1, 0, 0, 0, 0}},
      {"'x\\u00e9'", {0, 0, 1, 3, 0}},
      {"0x1F", {0, 1, 0, 0, 0}},
      {"[]", {0, 0, 0, 0, 1}},
      {"{a: [true, NaN, 1.5, 'ab'], b: {c: {}}}", {2, 1, 1, 2, 4}},
      {"{k: 'replaced', k: [1, 2]}", {0, 2, 1, 8, 2}},
  };
  for (const CensusCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parseJson5(c.text);
    ASSERT_TRUE(parsed);
    const JsonCensus* census = parsed.value().census();
    ASSERT_NE(census, nullptr);
    EXPECT_EQ(census->scalars, c.expected.scalars);
    EXPECT_EQ(census->numbers, c.expected.numbers);
    EXPECT_EQ(census->strings, c.expected.strings);
    EXPECT_EQ(census->stringBytes, c.expected.stringBytes);
    EXPECT_EQ(census->containers, c.expected.containers);
  }
  // A document made otherwise has none.
  EXPECT_EQ(JsonDocument::string("x").census(), nullptr);
}

}  // namespace
}  // namespace quorvel::utils::json
