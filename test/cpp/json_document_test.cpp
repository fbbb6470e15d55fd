#include "utils/json/json_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "utils/json/json5_reader.h"

namespace quorvel::utils::json {
namespace {

using Members = std::vector<std::pair<std::string, JsonDocument>>;

bool aligned(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p) % alignof(JsonValue) == 0;
}

// A copy shares the storage and keeps it: the views stay readable once the original is gone.
TEST(JsonDocument, CopiesKeepTheStorage) {
  std::optional<JsonDocument> original =
      parseJson5("{name: 'entry', targets: [{name: 'default'}, 'tablet']}").value();
  const JsonDocument copy = *original;
  const JsonValue* targets = copy.find("targets");
  original.reset();
  ASSERT_NE(targets, nullptr);
  ASSERT_EQ(targets->asArray().size(), 2u);
  EXPECT_EQ(targets->asArray()[0].find("name")->text(), "default");
  EXPECT_EQ(targets->asArray()[1].text(), "tablet");
  EXPECT_EQ(copy.find("name")->text(), "entry");
}

// Values that take many chunks, and values larger than any chunk, come out whole and aligned
// whatever lengths of text come between them.
TEST(JsonDocument, ManyChunksAndLargeValues) {
  std::vector<JsonDocument> elements;
  for (int i = 0; i < 5000; ++i) {
    Members members;
    members.emplace_back(std::string(static_cast<std::size_t>(i % 7), 'k'),
                         JsonDocument::string(std::to_string(i)));
    members.emplace_back("z", JsonDocument::array({JsonDocument::signedInteger(i)}));
    elements.push_back(JsonDocument::object(std::move(members)));
  }
  const std::string large(std::size_t{17} << 20, 'L');
  elements.push_back(JsonDocument::string(large));
  const JsonDocument document = JsonDocument::array(elements);
  const JsonArray array = document.asArray();
  ASSERT_EQ(array.size(), 5001u);
  EXPECT_TRUE(aligned(array.data()));
  for (int i = 0; i < 5000; ++i) {
    const JsonObject members = array[static_cast<std::size_t>(i)].asObject();
    ASSERT_EQ(members.size(), 2u) << i;
    EXPECT_TRUE(aligned(members.data())) << i;
    EXPECT_EQ(members[0].key.text(), std::string(static_cast<std::size_t>(i % 7), 'k'));
    EXPECT_EQ(members[0].value.text(), std::to_string(i));
    EXPECT_TRUE(aligned(members[1].value.asArray().data())) << i;
    EXPECT_EQ(members[1].value.asArray()[0].asSigned(), i);
  }
  EXPECT_EQ(array[5000].text(), large);
}

// The builders copy what they are given, so that it may go; object() sorts its members by
// key bytes and keeps the last of equal keys.
TEST(JsonDocument, BuildersCopyAndOrder) {
  std::optional<JsonDocument> inner = parseJson5("[1, 'two', {three: 3}]").value();
  Members members;
  members.emplace_back("b", *inner);
  members.emplace_back("a", JsonDocument::boolean(false));
  members.emplace_back("\xC3\xA9", JsonDocument::null());
  members.emplace_back("a", JsonDocument::unsignedInteger(UINT64_MAX));
  members.emplace_back("", JsonDocument::number(0.5));
  const JsonDocument object = JsonDocument::object(std::move(members));
  inner.reset();
  const JsonObject sorted = object.asObject();
  ASSERT_EQ(sorted.size(), 4u);
  EXPECT_EQ(sorted[0].key.text(), "");
  EXPECT_EQ(sorted[1].key.text(), "a");
  EXPECT_EQ(sorted[1].value.asUnsigned(), UINT64_MAX);
  EXPECT_EQ(sorted[2].value, parseJson5("[1, 'two', {three: 3}]").value());
  EXPECT_EQ(sorted[0].value.asDouble(), 0.5);
  EXPECT_EQ(sorted[3].key.text(), "\xC3\xA9");
  EXPECT_TRUE(sorted[3].value.isNull());
}

// Equality looks at content, not at where it lives; kinds differ even where numbers agree.
TEST(JsonDocument, EqualityIsByContent) {
  const auto parse = [](const char* text) { return parseJson5(text).value(); };
  EXPECT_EQ(parse("{a: [1, 'x', null], b: {}}"), parse("{b: {}, a: [1, \"x\", null]}"));
  EXPECT_NE(parse("{a: [1, 'x']}"), parse("{a: [1, 'y']}"));
  EXPECT_NE(parse("{a: 1}"), parse("{b: 1}"));
  EXPECT_NE(parse("[1]"), parse("[1, 1]"));
  EXPECT_NE(parse("1"), parse("1.0"));
  EXPECT_NE(JsonDocument::signedInteger(1), JsonDocument::unsignedInteger(1));
  EXPECT_EQ(JsonDocument(), JsonDocument::null());
  EXPECT_NE(parse("''"), JsonDocument::null());
}

}  // namespace
}  // namespace quorvel::utils::json
