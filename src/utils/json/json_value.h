// @brief A JSON value as read: null, boolean, number (unsigned 64-bit, signed 64-bit or
// double), string, array, or object. An object keeps its members in ascending byte order of
// their keys, each key once. A JsonValue is a view of 16 bytes into the JsonDocument that
// holds it: it, and every text, element and member reached from it, stays valid as long as
// some copy of that document lives. A member takes 24 bytes: its key is one pointer to bytes
// that the document keeps with their length in front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace quorvel::utils::json {

class JsonValue;
struct JsonMember;

using JsonArray = std::span<const JsonValue>;
// Sorted by key (byte order), keys unique.
using JsonObject = std::span<const JsonMember>;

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

  // Null.
  JsonValue() = default;

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  [[nodiscard]] bool isNull() const noexcept { return kind_ == Kind::Null; }
  [[nodiscard]] bool isString() const noexcept { return kind_ == Kind::String; }
  [[nodiscard]] bool isArray() const noexcept { return kind_ == Kind::Array; }
  [[nodiscard]] bool isObject() const noexcept { return kind_ == Kind::Object; }

  // Each of these is defined only for a value of its kind.
  [[nodiscard]] bool asBoolean() const noexcept { return payload_.boolean; }
  [[nodiscard]] std::uint64_t asUnsigned() const noexcept { return payload_.unsignedNumber; }
  [[nodiscard]] std::int64_t asSigned() const noexcept { return payload_.signedNumber; }
  [[nodiscard]] double asDouble() const noexcept { return payload_.doubleNumber; }
  [[nodiscard]] std::string_view asString() const noexcept { return {payload_.chars, size_}; }
  [[nodiscard]] JsonArray asArray() const noexcept;
  [[nodiscard]] JsonObject asObject() const noexcept;

  // The member named `key` (exact bytes), or nullptr when this is not an object or has none.
  [[nodiscard]] const JsonValue* find(std::string_view key) const noexcept;
  // The text of a string value; the empty text for every other value.
  [[nodiscard]] std::string_view text() const noexcept;

  // The same value: same kind, and the same content all the way down.
  friend bool operator==(const JsonValue& a, const JsonValue& b) noexcept;

 private:
  friend class JsonStorage;

  union Payload {
    bool boolean;
    std::uint64_t unsignedNumber;
    std::int64_t signedNumber;
    double doubleNumber;
    const char* chars;
    const JsonValue* elements;
    const JsonMember* members;
  };

  JsonValue(Kind kind, Payload payload, std::uint32_t size = 0) noexcept
      : payload_(payload), size_(size), kind_(kind) {}

  Payload payload_{.unsignedNumber = 0};
  std::uint32_t size_ = 0;  // of a string in bytes, of an array or object in entries
  Kind kind_ = Kind::Null;
};

// The key of a member: bytes in the document, preceded by their length in four bytes. Only
// JsonStorage makes keys; the default one is empty and belongs to no document.
class JsonKey {
 public:
  JsonKey() = default;

  [[nodiscard]] std::string_view text() const noexcept {
    std::uint32_t size = 0;
    std::memcpy(&size, chars_ - sizeof size, sizeof size);
    return {chars_, size};
  }
  // Whether both are the same copy, which makes them equal.
  [[nodiscard]] bool sameCopy(JsonKey other) const noexcept { return chars_ == other.chars_; }

 private:
  friend class JsonStorage;
  static constexpr char kEmpty[sizeof(std::uint32_t) + 1] = {};

  explicit JsonKey(const char* chars) noexcept : chars_(chars) {}

  const char* chars_ = kEmpty + sizeof(std::uint32_t);
};

struct JsonMember {
  JsonKey key;
  JsonValue value;
};

static_assert(sizeof(JsonValue) == 16);
static_assert(sizeof(JsonMember) == sizeof(JsonKey) + sizeof(JsonValue));

inline JsonArray JsonValue::asArray() const noexcept {
  return {payload_.elements, size_};
}

inline JsonObject JsonValue::asObject() const noexcept {
  return {payload_.members, size_};
}

}  // namespace quorvel::utils::json
