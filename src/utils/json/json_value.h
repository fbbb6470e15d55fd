// @brief The JSON tree handed to JavaScript: null, boolean, number (unsigned 64-bit,
// signed 64-bit or double), string, array, and object. An object keeps its members in
// ascending byte order of their keys, each key once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel::utils::json {

class JsonValue;

using JsonArray = std::vector<JsonValue>;
using JsonMember = std::pair<std::string, JsonValue>;
// Sorted by key (byte order), keys unique.
using JsonObject = std::vector<JsonMember>;

// Whether key `a` sorts before key `b` in the byte order that objects keep.
[[nodiscard]] inline bool keyBefore(std::string_view a, std::string_view b) noexcept {
  // Most neighbouring keys differ in their first byte.
  if (!a.empty() && !b.empty() && a[0] != b[0]) {
    return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
  }
  return a < b;
}

class JsonValue {
 public:
  enum class Kind : std::uint8_t { Null, Boolean, Unsigned, Signed, Double, String, Array, Object };

  JsonValue() = default;
  static JsonValue null() { return JsonValue(); }
  static JsonValue boolean(bool b) { return JsonValue(std::in_place_index<1>, b); }
  static JsonValue unsignedInteger(std::uint64_t n) { return JsonValue(std::in_place_index<2>, n); }
  static JsonValue signedInteger(std::int64_t n) { return JsonValue(std::in_place_index<3>, n); }
  static JsonValue number(double d) { return JsonValue(std::in_place_index<4>, d); }
  static JsonValue string(std::string s) { return JsonValue(std::in_place_index<5>, std::move(s)); }
  static JsonValue array(JsonArray elements) {
    return JsonValue(std::in_place_index<6>, std::move(elements));
  }
  // Members in any order; a key that occurs again replaces the earlier member.
  static JsonValue object(std::vector<JsonMember> members);

  [[nodiscard]] Kind kind() const noexcept { return static_cast<Kind>(storage_.index()); }
  [[nodiscard]] bool isNull() const noexcept { return kind() == Kind::Null; }
  [[nodiscard]] bool isString() const noexcept { return kind() == Kind::String; }
  [[nodiscard]] bool isArray() const noexcept { return kind() == Kind::Array; }
  [[nodiscard]] bool isObject() const noexcept { return kind() == Kind::Object; }

  [[nodiscard]] bool asBoolean() const { return std::get<1>(storage_); }
  [[nodiscard]] std::uint64_t asUnsigned() const { return std::get<2>(storage_); }
  [[nodiscard]] std::int64_t asSigned() const { return std::get<3>(storage_); }
  [[nodiscard]] double asDouble() const { return std::get<4>(storage_); }
  [[nodiscard]] const std::string& asString() const { return std::get<5>(storage_); }
  [[nodiscard]] const JsonArray& asArray() const { return std::get<6>(storage_); }
  [[nodiscard]] const JsonObject& asObject() const { return std::get<7>(storage_); }

  // The member named `key` (exact bytes), or nullptr when this is not an object or has none.
  [[nodiscard]] const JsonValue* find(std::string_view key) const;
  // The text of a string value; the empty text for every other value.
  [[nodiscard]] std::string_view text() const;

  friend bool operator==(const JsonValue& a, const JsonValue& b) = default;

 private:
  using Storage = std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double,
                               std::string, JsonArray, JsonObject>;
  // Builds the alternative in place, so that making a value moves its content once.
  template <std::size_t Index, class Content>
  JsonValue(std::in_place_index_t<Index> index, Content&& content)
      : storage_(index, std::forward<Content>(content)) {}

  Storage storage_;
};

}  // namespace quorvel::utils::json
