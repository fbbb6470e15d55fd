// Feeds arbitrary bytes to the JSON5 reader. A parsed value must be well formed: nesting within
// the bound, object members in strictly ascending key order, only finite doubles, and text that
// is valid UTF-8 whenever the input was. A failure must carry a position.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "check.h"
#include "utils/json/json5_reader.h"
#include "utils/utf8.h"

namespace {

using quorvel::utils::json::JsonValue;

// Iterative, so that checking a deep value cannot itself run out of stack.
void checkValue(const JsonValue& root, bool utf8Input) {
  struct Item {
    const JsonValue* value;
    std::uint32_t depth;  // containers enclosing this value
  };
  std::vector<Item> stack{{&root, 0}};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    const JsonValue& value = *item.value;
    switch (value.kind()) {
      case JsonValue::Kind::Double:
        FUZZ_CHECK(std::isfinite(value.asDouble()), "a double is not finite");
        break;
      case JsonValue::Kind::String:
        FUZZ_CHECK(!utf8Input || quorvel::utils::utf8::isValid(value.asString()),
                   "a string of UTF-8 input is not UTF-8");
        break;
      case JsonValue::Kind::Array:
        FUZZ_CHECK(item.depth < quorvel::utils::json::kMaxJson5Depth, "array nested too deep");
        for (const JsonValue& element : value.asArray())
          stack.push_back({&element, item.depth + 1});
        break;
      case JsonValue::Kind::Object: {
        FUZZ_CHECK(item.depth < quorvel::utils::json::kMaxJson5Depth, "object nested too deep");
        const auto& members = value.asObject();
        for (std::size_t i = 0; i < members.size(); ++i) {
          FUZZ_CHECK(i == 0 || members[i - 1].first < members[i].first,
                     "object keys not strictly ascending");
          FUZZ_CHECK(!utf8Input || quorvel::utils::utf8::isValid(members[i].first),
                     "a key of UTF-8 input is not UTF-8");
          FUZZ_CHECK(value.find(members[i].first) == &members[i].second, "find misses a key");
          stack.push_back({&members[i].second, item.depth + 1});
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = quorvel::utils::json::parseJson5(text);
  if (parsed) {
    checkValue(*parsed, quorvel::utils::utf8::isValid(text));
    const JsonValue copy = *parsed;
    FUZZ_CHECK(copy == *parsed, "a copy differs from its original");
  } else {
    FUZZ_CHECK(parsed.error().line >= 1 && parsed.error().column >= 1, "position not 1-based");
    FUZZ_CHECK(!parsed.error().message.empty(), "failure without a message");
  }
  return 0;
}
