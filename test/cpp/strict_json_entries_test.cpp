/*
 * Compares two ways of finding the element references in a JSON file: a fast pass over strict
 * JSON, which may refuse a text, and a walk over the parsed tree, which serves as the reference.
 * Each text goes through one helper that demands equal entries from both and from the public
 * function, and reports whether the fast pass took the text. Fixed tables cover texts it must take
 * and texts it must refuse. A generator then writes random files and keeps track of which side of
 * that line they fall on, and real element files close the set.
 */
#include "references/strict_json_entries.h"

#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "read_file.h"
#include "references/element_json_file_reference.h"

namespace quorvel::references {
namespace {

// Writes one line per entry, with type, name, value and their positions, so that a failed
// comparison shows which entry differs. The entries hold offsets, so text must be the one they
// were found in.
std::string describe(std::string_view text, const ElementReferenceEntries& entries) {
  std::string out;
  for (const ElementReferenceEntry& e : entries) {
    const ElementReferenceTexts t = e.textsIn(text);
    out += std::string(t.elementType) + " " + std::string(t.name) + "@" +
           std::to_string(e.nameStart) + "-" + std::to_string(e.nameEnd(text)) + " " +
           std::string(t.value) + "@" + std::to_string(e.valueStart) + "-" +
           std::to_string(e.valueEnd(text)) + " [" + std::to_string(e.elementType.offset) + "," +
           std::to_string(e.name.offset) + "," + std::to_string(e.value.offset) + "]\n";
  }
  return out;
}

// The pass must find what the tree walk finds or refuse; `accepted` says which it did. Told
// that a text is UTF-8, when it is, it must do what it does untold.
void expectSameAsTheTree(std::string_view text, bool& accepted) {
  const std::optional<ElementReferenceEntries> fast = findEntriesInStrictJson(text);
  accepted = fast.has_value();
  if (utils::utf8::isValid(text)) {
    // The second run may skip checks on the encoding, which must change neither the decision nor
    // the entries.
    const std::optional<ElementReferenceEntries> told =
        findEntriesInStrictJson(text, utils::utf8::Text::WellFormed);
    EXPECT_EQ(told.has_value(), accepted);
    // A failed EXPECT above does not stop the function, so both results are tested before they are
    // read.
    if (told && fast) {
      EXPECT_EQ(describe(text, *told), describe(text, *fast));
    }
  }
  const ElementReferenceEntries tree = findElementReferencesInTree(text);
  if (fast) {
    EXPECT_EQ(describe(text, *fast), describe(text, tree));
  }
  // The public function must give the tree's entries whether the fast pass accepted or refused.
  EXPECT_EQ(describe(text, findElementReferences(text)), describe(text, tree));
}

std::string nested(std::size_t depth, std::string_view inner) {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(StrictJsonEntries, FindsWhatTheTreeFindsInUnusualStrictJson) {
  const std::string entry = R"({"name":"a","value":"x"})";
  const std::string cases[] = {
      R"({"string":[{"name":"hi","value":"Grüße"},{"name":"bye","value":"Tschüs"}]})",
      "\xEF\xBB\xBF{\"string\":[{\"name\":\"bom\",\"value\":\"x\"}]}",
      "\xEF\xBB\xBF \n{\"string\":[{\"name\":\"bom\",\"value\":\"x\"}]}\r\n",
      " \t\r\n{ \"string\" \t: [ { \"name\" : \"a\" , \"value\" : \"x\" } ] } \n",
      R"({"string":[{"name":"a","value":"x","name":"b","value":"y"}]})",
      R"({"string":[{"value":"x","name":"a"}],"string":[{"name":"b","value":"y"}]})",
      R"({"string":[{"name":"a","value":"x"}],"string":{"name":"b","value":"y"}})",
      R"({"str\"ing":[{"name":"a\"b\\","value":"\\\/\b\f\n\r\t\u00fC\uD83D\uDE00"}]})",
      R"({"string":[{"n\u0061me":"a","value":"x"},{"name":"\u0000","value":"\""}]})",
      R"({"string":[{"name":"//a","value":"/*b*/"},{"name":"a//","value":"*/"}]})",
      R"({"string":[{"name":" a ","value":"  "},{"name":"","value":""}]})",
      "{\"s\xF0\x9F\x98\x80\":[{\"value\":\"\xF0\x9F\x98\x80\",\"name\":\"\xE2\x80\xA8\xEF\xBF\xBF"
      "\xEF\xBB\xBF\x7F\xC2\x80\"}]}",
      R"({"string":[{"name":"a","value":-0.0e-0},{"name":"a","value":1E9},{"name":"b","value":"y"}]})",
      R"({"n":[0,-1,1.5,2e10,3E-3,true,false,null,"s",[],{},[[]],{"a":{"b":[]}}]})",
      R"({"string":[{"name":"a","value":"x","extra":[{"name":"in","value":"side"}]}]})",
      R"({"string":[[{"name":"a","value":"x"}],{"inner":{"name":"b","value":"y"}}]})",
      R"({"string":[{"name":"a","value":"x"}]})" + std::string(1000, ' '),
      "{\n" + std::string(17, ' ') + "\"string\"" + std::string(8, ' ') + "\t" +
          std::string(9, ' ') + ":\r\n        [" + std::string(7, ' ') + entry +
          std::string(8, ' ') + "]}" + std::string(15, ' '),
      R"([{"string":[{"name":"a","value":"x"}]}])",
      R"("just a string")",
      "123",
      "null",
      "{}",
      R"({"a":1,"b":{"c":[1,2,{"d":"e"}]},"string":[]})",
      "{\"deep\":" + nested(400, entry) + ",\"string\":[" + entry + "]}",
      "{\"string\":[{\"name\":\"a\",\"value\":\"" + std::string(100000, 'x') + "\"}]}",
      "{\"string\":[{\"name\":\"a\",\"value\":\"" + std::string(3000, '\\') + "\"}]}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 200));
    // Starts as the opposite of what is expected, so a helper that failed to set it could not
    // pass.
    bool accepted = false;
    expectSameAsTheTree(text, accepted);
    EXPECT_TRUE(accepted);
  }
}

// Texts outside the subset where the pass and the tree are proven to agree: each is refused,
// and findElementReferences still gives the tree's entries.
TEST(StrictJsonEntries, RefusesWhatItCannotProve) {
  const std::string entry = R"({"name":"a","value":"x"})";
  // Not all of these are broken JSON. The exponent in 1e+5 is strict JSON and refused all the
  // same, and so is nesting 600 deep, where the table above has 400 accepted. The zero byte is
  // appended as a character because a literal turned into a string would end there.
  const std::string cases[] = {
      "",
      " \n",
      "\xEF\xBB\xBF",
      R"({"string":[{"name":"a","value":1e+5},)" + entry + "]}",
      R"({"string":[{"name":"a","value":1E+5}]})",
      "{\"string\":[\f" + entry + "]}",
      "{\"string\":[\v" + entry + "]}",
      "{\"string\":[\xC2\xA0" + entry + "]}",
      " \xEF\xBB\xBF{\"string\":[" + entry + "]}",
      "\xEF\xBB\xBF\xEF\xBB\xBF{\"string\":[" + entry + "]}",
      "{\"string\":[" + entry + "]} // comment",
      "{\"string\":[" + entry + "/* c */]}",
      "{\"string\":[" + entry + "]}{\"color\":[" + entry + "]}",
      "{\"string\":[" + entry + "]} x",
      "{\"string\":[" + entry + ",]}",
      "{\"string\":[" + entry + "]",
      "{\"string\":[{\"name\":\"a\",\"value\":\"x\ty\"}]}",
      "{\"string\":[{\"name\":\"a\",\"value\":\"x\ny\"}]}",
      std::string(R"({"string":[{"name":"a","value":"x)") + '\0' + R"(y"}]})",
      R"({"string":[{"name":"a","value":"\u12"}]})",
      R"({"string":[{"name":"a","value":"\u"}]})",
      R"({"string":[{"name":"a","value":"\x"}]})",
      R"({"string":[{"name":"a","value":"\'"}]})",
      "{\"string\":[{\"name\":\"a\",\"value\":\"\xC3\"}]}",
      "{\"string\":[{\"name\":\"a\",\"value\":\"\xED\xA0\x80\"}]}",
      "{\"string\":[{\"name\":\"a\",\"value\":\"\xC0\xAF\"}]}",
      R"({"string":[{"name":'a',"value":"x"}]})",
      R"({string:[{"name":"a","value":"x"}]})",
      R"({"string":[{"name":"a","value":01}]})",
      R"({"string":[{"name":"a","value":1.}]})",
      R"({"string":[{"name":"a","value":.5}]})",
      R"({"string":[{"name":"a","value":+1}]})",
      R"({"string":[{"name":"a","value":-}]})",
      R"({"string":[{"name":"a","value":tru}]})",
      R"({"string":[{"name":"a","value":nulls}]})",
      R"({"string":[{"name":"a" "value":"x"}]})",
      R"({"string":[{"name":"a",,"value":"x"}]})",
      R"({"string" [{"name":"a","value":"x"}]})",
      "{\"deep\":" + nested(600, entry) + ",\"string\":[" + entry + "]}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 200));
    bool accepted = true;
    expectSameAsTheTree(text, accepted);
    EXPECT_FALSE(accepted);
  }
}

// Random element files within the subset, and some just outside it, from one seed: the pass
// must take every text within and agree with the tree on all.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  // Writes one whole file and says through within whether the fast pass has to take it. Both
  // members are reset first, as the generator is used again for the next file. The text is
  // returned as a copy, so the next call cannot change it.
  std::string file(bool& within) {
    within_ = true;
    out_.clear();
    // A byte order mark is allowed at the very start, before any space.
    if (pick(10) == 0) out_ += "\xEF\xBB\xBF";
    space();
    out_ += '{';
    const int types = pick(4);
    for (int t = 0; t < types; ++t) {
      if (t > 0) comma();
      // Most types get the same key, so files often hold "string" twice.
      key(pick(3) == 0 ? anyString() : "\"string\"");
      if (pick(6) == 0) {
        // Now and then the type's value is no list of entries, and the two ways must agree on that
        // too.
        value(2);
      } else {
        out_ += '[';
        const int items = pick(5);
        for (int i = 0; i < items; ++i) {
          if (i > 0) comma();
          if (pick(6) == 0) {
            value(3);
          } else {
            entry();
          }
          space();
        }
        out_ += ']';
      }
      space();
    }
    out_ += '}';
    space();
    within = within_;
    return out_;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // Call this between tokens only, since inside a string or number the spaces would change the
  // meaning. The three empty choices leave many tokens touching.
  void space() {
    static constexpr std::string_view kSpaces[] = {"", "", "", " ", "\n", "\r\n", "\t", "  \n\t"};
    out_ += kSpaces[pick(8)];
    // About one call in 200 adds a form feed or a comment, both outside strict JSON. The flag then
    // stays false for the rest of the file.
    if (pick(200) == 0) {
      out_ += pick(2) ? "\f" : "/* c */";
      within_ = false;
    }
  }

  void comma() {
    space();
    out_ += ',';
    space();
  }

  // k must come with its quotes, as it is written unchanged.
  void key(const std::string& k) {
    out_ += k;
    space();
    out_ += ':';
    space();
  }

  std::string anyString() {
    // Each piece is a complete escape or a complete character, so any row of them makes a valid
    // string. A bare quote or backslash would break that, and so would half of a UTF-8 sequence.
    static constexpr std::string_view kPieces[] = {
        "a",
        "name",
        "value",
        " ",
        "//",
        "/*",
        "*/",
        "\\\"",
        "\\\\",
        "\\/",
        "\\n",
        "\\u00e9",
        "\\uD83D\\uDE00",
        "ü",
        "文",
        "\xF0\x9F\x98\x80",
        "\xE2\x80\xA8",
        "\x7F",
        "\xEF\xBB\xBF",
        "'",
        "{",
        "]",
        ",",
        ":",
    };
    std::string s = "\"";
    const int n = pick(5);
    for (int i = 0; i < n; ++i) s += kPieces[pick(std::size(kPieces))];
    return s + "\"";
  }

  void entry() {
    out_ += '{';
    space();
    // Up to four members from a short list of keys means that names and values are often repeated
    // or absent. "Name" differs from the real key by its case alone.
    const int members = pick(5);
    for (int m = 0; m < members; ++m) {
      if (m > 0) comma();
      static constexpr std::string_view kKeys[] = {"\"name\"",  "\"value\"", "\"name\"",
                                                   "\"value\"", "\"attr\"",  "\"Name\""};
      key(pick(8) == 0 ? anyString() : std::string(kKeys[pick(6)]));
      if (pick(4) == 0) {
        value(4);
      } else {
        out_ += anyString();
      }
    }
    space();
    out_ += '}';
  }

  void value(int depth) {
    // Beyond depth 8 the choice is cut to the first four cases, which contain no further values,
    // so that this chain of calls comes to an end. An entry starts again at 4.
    switch (depth > 8 ? pick(4) : pick(6)) {
      case 0:
        out_ += anyString();
        break;
      case 1:
        number();
        break;
      case 2: {
        static constexpr std::string_view kWords[] = {"true", "false", "null"};
        out_ += kWords[pick(3)];
        break;
      }
      case 3:
        out_ += "[]";
        break;
      case 4: {
        out_ += '[';
        const int n = pick(3);
        for (int i = 0; i < n; ++i) {
          if (i > 0) comma();
          if (pick(2)) {
            entry();
          } else {
            value(depth + 1);
          }
        }
        out_ += ']';
        break;
      }
      default: {
        out_ += '{';
        const int n = pick(3);
        for (int i = 0; i < n; ++i) {
          if (i > 0) comma();
          key(pick(2) ? "\"name\"" : anyString());
          value(depth + 1);
        }
        out_ += '}';
        break;
      }
    }
  }

  void number() {
    if (pick(2)) out_ += '-';
    // Zero is written alone and other numbers start at 1, because JSON forbids leading zeros.
    out_ += pick(3) == 0 ? "0" : std::to_string(pick(100000) + 1);
    if (pick(3) == 0) {
      out_ += '.';
      out_ += std::to_string(pick(1000));
    }
    if (pick(3) == 0) {
      out_ += pick(2) ? 'e' : 'E';
      // Of six draws, 0 writes a plus and leaves the subset, 1 and 2 write a minus, and the rest
      // write no sign: 1e5 and 1e-5 are within, 1e+5 is not.
      const int sign = pick(6);
      if (sign == 0) {
        out_ += '+';
        within_ = false;
      } else if (sign < 3) {
        out_ += '-';
      }
      // The largest result is about 100000 times 10^299, or 1e304, which a double still holds, so
      // size is no reason to refuse it.
      out_ += std::to_string(pick(300));
    }
  }

  std::mt19937 random_;
  std::string out_;
  bool within_ = true;
};

TEST(StrictJsonEntries, AgreesWithTheTreeOnGeneratedFiles) {
  Generator generate(22);
  for (int i = 0; i < 3000; ++i) {
    bool within = false;
    const std::string text = generate.file(within);
    SCOPED_TRACE(text);
    bool accepted = false;
    expectSameAsTheTree(text, accepted);
    // Stricter than agreement: a pass that refused everything would always match the tree, and a
    // pass that took too much fails here as well.
    EXPECT_EQ(accepted, within);
    if (HasFailure()) break;
  }
}

using testing::readFile;

// Real applications' element files are strict JSON: the pass takes each and agrees.
TEST(StrictJsonEntries, TakesEveryShippedElementFile) {
  const std::vector<std::filesystem::path> files = testing::shippedElementFiles();
  ASSERT_FALSE(files.empty());
  for (const std::filesystem::path& path : files) {
    SCOPED_TRACE(path.string());
    bool accepted = false;
    // The temporary string lives until the call returns, and the helper keeps no view of it.
    expectSameAsTheTree(readFile(path), accepted);
    EXPECT_TRUE(accepted);
  }
}

}  // namespace
}  // namespace quorvel::references
