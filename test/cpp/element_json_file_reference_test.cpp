/*
 * Checks the search for name and value pairs in element JSON text, from small hand-made strings up
 * to real resource files. The search returns entries that hold positions, and an entry gives its
 * quoted texts only when it is handed the text it was found in. Those texts then give the unquoted
 * forms and the two reference formats. Positions count code points while the strings are indexed
 * by bytes, so a shared helper converts between them and compares both views of an entry.
 */
#include "references/element_json_file_reference.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "files/element_json_file.h"
#include "paths.h"
#include "read_file.h"
#include "utils/utf8.h"

namespace quorvel::references {
namespace {

ElementReferenceEntries find(std::string_view text) {
  return findElementReferences(text);
}

// Checks that each entry's positions, taken as code-point indices, cut exactly its quoted
// name and value out of `text`.
void expectPositionsCutTheTexts(std::string_view text, const ElementReferenceEntries& entries) {
  // Maps a code-point index to the byte where that code point starts. For "aü" it becomes 0, 1, 3:
  // the last item is the text's size, so an end position just behind the last character can be
  // looked up too.
  std::vector<std::size_t> byteOfCodePoint;
  for (std::size_t i = 0; i < text.size();) {
    byteOfCodePoint.push_back(i);
    // decode moves i on to the next code point, which is what advances this loop.
    utils::utf8::decode(text, i);
  }
  byteOfCodePoint.push_back(text.size());
  const auto cut = [&](std::uint32_t start, std::uint32_t end) -> std::string_view {
    // A bad position gives a marker that cannot equal a quoted text, so the comparison fails
    // cleanly instead of reading outside the table.
    if (start > end || end >= byteOfCodePoint.size()) return "<out of range>";
    return text.substr(byteOfCodePoint[start], byteOfCodePoint[end] - byteOfCodePoint[start]);
  };
  for (const ElementReferenceEntry& e : entries) {
    const ElementReferenceTexts texts = e.textsIn(text);
    EXPECT_EQ(cut(e.nameStart, e.nameEnd(text)), texts.name);
    EXPECT_EQ(cut(e.valueStart, e.valueEnd(text)), texts.value);
  }
}

// Positions include the opening quote, and the end is one past the closing quote: "hi" starts at
// 19 and its four characters end at 23. The ü and ß in the first value take two bytes each but
// count once, so "bye" starts at 49 although its byte offset is 51.
TEST(ElementReference, WorkedExample) {
  const std::string text =
      R"({"string":[{"name":"hi","value":"Grüße"},{"name":"bye","value":"Tschüs"}]})";
  const ElementReferenceEntries entries = find(text);
  ASSERT_EQ(entries.size(), 2u);

  const ElementReferenceEntry& hi = entries[0];
  const ElementReferenceTexts hiTexts = hi.textsIn(text);
  EXPECT_EQ(hiTexts.elementType, "\"string\"");
  EXPECT_EQ(hiTexts.elementTypeText(), "string");
  EXPECT_EQ(hiTexts.name, "\"hi\"");
  EXPECT_EQ(hiTexts.nameText(), "hi");
  EXPECT_EQ(hiTexts.value, "\"Grüße\"");
  EXPECT_EQ(hiTexts.valueText(), "Grüße");
  EXPECT_EQ(hi.nameStart, 19u);
  EXPECT_EQ(hi.nameEnd(text), 23u);
  EXPECT_EQ(hi.valueStart, 32u);
  EXPECT_EQ(hi.valueEnd(text), 39u);
  EXPECT_EQ(hiTexts.toEtsFormat(), "app.string.hi");
  EXPECT_EQ(hiTexts.toJsonFormat(), "$string:hi");

  const ElementReferenceEntry& bye = entries[1];
  EXPECT_EQ(bye.textsIn(text).nameText(), "bye");
  EXPECT_EQ(bye.textsIn(text).valueText(), "Tschüs");
  EXPECT_EQ(bye.nameStart, 49u);
  EXPECT_EQ(bye.nameEnd(text), 54u);
  EXPECT_EQ(bye.valueStart, 63u);
  EXPECT_EQ(bye.valueEnd(text), 71u);
}

// An entry must be an object directly inside an array that is itself a member of a top-level
// object, with string values for both name and value. Keys are compared as written, so an escaped
// spelling of name does not match. A repeated key replaces the earlier one even after both have
// been seen, so an entry is not final until its object ends. Broken input costs only the damaged
// part in some cases, such as a missing comma inside one entry, but an unclosed document yields
// nothing at all.
TEST(ElementReference, OnlyTheAcceptedShapeYieldsEntries) {
  struct Entry {
    std::string type;
    std::string name;
    std::string value;
  };
  struct Case {
    std::string label;
    std::string text;
    std::vector<Entry> entries;
  };
  const Case cases[] = {
      {"plain", R"({"string":[{"name":"a","value":"x"}]})", {{R"("string")", R"("a")", R"("x")"}}},
      {"value number", R"({"string":[{"name":"a","value":1}]})", {}},
      {"value boolean", R"({"string":[{"name":"a","value":true}]})", {}},
      {"value array", R"({"string":[{"name":"a","value":["x"]}]})", {}},
      {"value object", R"({"string":[{"name":"a","value":{"v":"x"}}]})", {}},
      {"value null", R"({"string":[{"name":"a","value":null}]})", {}},
      {"name number", R"({"string":[{"name":1,"value":"x"}]})", {}},
      {"name only", R"({"string":[{"name":"a"}]})", {}},
      {"value only", R"({"string":[{"value":"x"}]})", {}},
      {"value then name",
       R"({"string":[{"value":"x","name":"a"}]})",
       {{R"("string")", R"("a")", R"("x")"}}},
      {"later name wins",
       R"({"string":[{"name":"a","value":"x","name":"b"}]})",
       {{R"("string")", R"("b")", R"("x")"}}},
      {"later value wins",
       R"({"string":[{"value":"x","name":"a","value":"y"}]})",
       {{R"("string")", R"("a")", R"("y")"}}},
      {"other members ignored",
       R"({"string":[{"id":"1","name":"a","attr":{},"value":"x"}]})",
       {{R"("string")", R"("a")", R"("x")"}}},
      {"escaped key", R"({"string":[{"n\u0061me":"a","value":"x"}]})", {}},
      {"key with space", R"({"string":[{"name ":"a","value":"x"}]})", {}},
      {"key other case", R"({"string":[{"Name":"a","value":"x"}]})", {}},
      {"array in array", R"({"string":[[{"name":"a","value":"x"}]]})", {}},
      {"object in entry", R"({"string":[{"inner":{"name":"a","value":"x"}}]})", {}},
      {"member not array", R"({"string":{"name":"a","value":"x"}})", {}},
      {"top level array", R"([{"string":[{"name":"a","value":"x"}]}])", {}},
      {"entry at top", R"({"name":"a","value":"x"})", {}},
      {"array items not objects", R"({"string":["a","x",1,null]})", {}},
      {"empty strings", R"({"":[{"name":"","value":""}]})", {{R"("")", R"("")", R"("")"}}},
      {"types in text order",
       R"({"string":[{"name":"a","value":"x"},{"name":"b","value":"y"}],"color":[{"name":"c","value":"#fff"}]})",
       {{R"("string")", R"("a")", R"("x")"},
        {R"("string")", R"("b")", R"("y")"},
        {R"("color")", R"("c")", R"("#fff")"}}},
      {"several top-level objects",
       R"({"string":[{"name":"a","value":"x"}]} {"color":[{"name":"c","value":"y"}]})",
       {{R"("string")", R"("a")", R"("x")"}, {R"("color")", R"("c")", R"("y")"}}},
      {"comments",
       "{ // \"string\": [\n \"string\" /* \"t\" */ : [ /* {\"name\":\"z\",\"value\":\"z\"} */\n"
       "  {\"name\" /* \"k\" */ : \"a\", // \"value\": \"w\"\n  \"value\": /* x */ \"x\"}]}",
       {{R"("string")", R"("a")", R"("x")"}}},
      {"whitespace and CRLF",
       "{\r\n\t\"string\" :\r\n [ {\r\n\t\"name\" : \"a\" ,\r\n\"value\":\"x\" } ]\r\n}",
       {{R"("string")", R"("a")", R"("x")"}}},
      {"escapes kept",
       R"({"str\"ing":[{"name":"a\"b","value":"\\\n\u00fc"}]})",
       {{R"("str\"ing")", R"("a\"b")", R"("\\\n\u00fc")"}}},
      {"error node inside an entry",
       R"({"string":[{"name":"a","value":"x"},{"name":"b" "value":"y"}]})",
       {{R"("string")", R"("a")", R"("x")"}}},
      {"error node between members",
       R"({"string":[{"name":"a","value":"x"}], @@ "color":[{"name":"c","value":"y"}]})",
       {{R"("string")", R"("a")", R"("x")"}, {R"("color")", R"("c")", R"("y")"}}},
      {"trailing comma",
       R"({"string":[{"name":"a","value":"x"},{"name":"b","value":"y",}]})",
       {{R"("string")", R"("a")", R"("x")"}, {R"("string")", R"("b")", R"("y")"}}},
      {"bare word value", R"({"string":[{"name":"a","value":x}]})", {}},
      {"unclosed document", R"({"string":[{"name":"a","value":"x"})", {}},
      {"garbage between documents",
       R"({"string":[{"name":"a","value":"x"}]} garbage {"color":[{"name":"c","value":"y"}]})",
       {{R"("string")", R"("a")", R"("x")"}, {R"("color")", R"("c")", R"("y")"}}},
      {"unterminated string", "{\"string\":[{\"name\":\"a\",\"value\":\"x}]}", {}},
      {"nul byte after the document",
       std::string(R"({"string":[{"name":"a","value":"x"}]})") + std::string(1, '\0') + "tail",
       {{R"("string")", R"("a")", R"("x")"}}},
      {"empty", "", {}},
      {"whitespace only", " \n\t ", {}},
      {"empty object", "{}", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ElementReferenceEntries entries = find(c.text);
    // Stops the test on a wrong count, because the loop below indexes the expected entries with
    // the found entries' index.
    ASSERT_EQ(entries.size(), c.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const ElementReferenceTexts texts = entries[i].textsIn(c.text);
      EXPECT_EQ(texts.elementType, c.entries[i].type);
      EXPECT_EQ(texts.name, c.entries[i].name);
      EXPECT_EQ(texts.value, c.entries[i].value);
    }
    expectPositionsCutTheTexts(c.text, entries);
  }
}

// The value starts at 16: one brace, four characters of the quoted type, a colon, a bracket, a
// brace, seven characters of "value" in quotes and a colon. Counting UTF-16 units would give 17
// and counting bytes 19. The value also precedes the name here, so the two positions cannot be
// assumed to ascend from name to value.
TEST(ElementReference, PositionsCountCodePoints) {
  // U+1F600 is one code point but two UTF-16 units and four bytes.
  const std::string text =
      "{\"s\xF0\x9F\x98\x80\":[{\"value\":\"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\",\"name\":\"\xF0\x9F"
      "\x98\x80\"}]}";
  const ElementReferenceEntries entries = find(text);
  ASSERT_EQ(entries.size(), 1u);
  const ElementReferenceEntry& e = entries[0];
  EXPECT_EQ(e.valueStart, 16u);
  EXPECT_EQ(e.valueEnd(text), 20u);
  EXPECT_EQ(e.nameStart, 28u);
  EXPECT_EQ(e.nameEnd(text), 31u);
  EXPECT_EQ(e.textsIn(text).toEtsFormat(), "app.s\xF0\x9F\x98\x80.\xF0\x9F\x98\x80");
  EXPECT_EQ(e.textsIn(text).toJsonFormat(), "$s\xF0\x9F\x98\x80:\xF0\x9F\x98\x80");
  expectPositionsCutTheTexts(text, entries);
}

// Only the outer quotes are removed and escapes are not decoded, so the backslash also reaches
// both reference formats.
TEST(ElementReference, EscapedQuoteStaysInTheUnquotedTexts) {
  const std::string text = R"({"string":[{"name":"a\"b","value":"\"x\""}]})";
  const ElementReferenceEntries entries = find(text);
  ASSERT_EQ(entries.size(), 1u);
  const ElementReferenceTexts texts = entries[0].textsIn(text);
  EXPECT_EQ(texts.nameText(), R"(a\"b)");
  EXPECT_EQ(texts.valueText(), R"(\"x\")");
  EXPECT_EQ(texts.toEtsFormat(), R"(app.string.a\"b)");
  EXPECT_EQ(texts.toJsonFormat(), R"($string:a\"b)");
}

// The two ends are handled independently, so a quote on one side is removed even without a
// partner. A text that is a single quote gives an empty result: the same character must not be
// removed twice.
TEST(ElementReference, WithoutQuotesRemovesAtMostOneAtEachEnd) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"("a")", "a"}, {R"(""a"")", R"("a")"}, {R"("a)", "a"}, {R"(a")", "a"},
      {"a", "a"},      {R"(")", ""},           {R"("")", ""},  {"", ""},
  };
  for (const auto& [text, unquoted] : cases) EXPECT_EQ(withoutQuotes(text), unquoted) << text;
}

// The first text breaks off after a complete pair, with its array and outer object still open.
// Anything kept from that walk would show up as an extra entry or a wrong type in the second.
TEST(ElementReference, SuccessiveWalksShareNothing) {
  EXPECT_TRUE(findElementReferences(R"({"string":[{"name":"a","value":"x"})").empty());
  const std::string text = R"({"color":[{"name":"c","value":"y"}]})";
  const ElementReferenceEntries entries = findElementReferences(text);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].textsIn(text).toJsonFormat(), "$color:c");
}

using testing::readFile;

TEST(ElementReference, RealElementFiles) {
  const std::string resources =
      testing::testData("workspaces/codelabs/Security/FileEncryptionTool/entry/src/main/resources");
  struct Known {
    // Position of the expected entry among those found in the file, counted from 0 in text order.
    std::string file;
    std::size_t index;
    std::string ets;
    std::string value;
  };
  const Known known[] = {
      {"zh_CN/element/string.json", 0, "app.string.module_desc", "文件加密工具"},
      {"zh_CN/element/string.json", 3, "app.string.please_choose", "请选择"},
      {"base/element/color.json", 0, "app.color.start_window_background", "#FFFFFF"},
  };
  for (const Known& k : known) {
    SCOPED_TRACE(k.file);
    const std::optional<files::ElementJsonFile> file =
        files::ElementJsonFile::fromPath(resources + "/" + k.file);
    ASSERT_TRUE(file.has_value());
    // A view into the content that file holds, so file has to outlive it within this iteration.
    const std::string_view text = *file->content;
    const ElementReferenceEntries entries = findElementReferences(text);
    // Guards the indexing below, which has no bounds check of its own.
    ASSERT_GT(entries.size(), k.index);
    EXPECT_EQ(entries[k.index].textsIn(text).toEtsFormat(), k.ets);
    EXPECT_EQ(entries[k.index].textsIn(text).valueText(), k.value);
    expectPositionsCutTheTexts(text, entries);
  }
}

// Makes no assumption about what the files contain; it only requires that positions and texts of
// the found entries agree.
TEST(ElementReference, PositionsCutTheTextsInEveryShippedElementFile) {
  std::size_t files = 0;
  std::size_t entries = 0;
  for (const std::filesystem::path& path : testing::shippedElementFiles()) {
    SCOPED_TRACE(path.string());
    const std::string text = readFile(path);
    const ElementReferenceEntries found = findElementReferences(text);
    expectPositionsCutTheTexts(text, found);
    ++files;
    entries += found.size();

    // The helper's checks do not end the test when they fail, so this stops at the first bad file
    // instead of repeating similar failures for the rest.
    if (HasFailure()) break;
  }
  // Without these two checks the test would pass without comparing anything if no file were listed
  // or no entry were found.
  EXPECT_GT(files, 0u);
  EXPECT_GT(entries, 0u);
}

}  // namespace
}  // namespace quorvel::references
