/*
 * Looks up members and compares values. Both rely on objects being sorted by key with each key
 * once: the lookup is a binary search, and the comparison walks two objects side by side.
 */
#include "utils/json/json_value.h"

#include <algorithm>

namespace quorvel::utils::json {

const JsonValue* JsonValue::find(std::string_view key) const noexcept {
  if (!isObject()) return nullptr;
  const JsonObject members = asObject();
  const auto it =
      std::lower_bound(members.begin(), members.end(), key,
                       [](const JsonMember& m, std::string_view k) { return m.key.text() < k; });
  // The search yields the first key not below `key`, which may be a later one: looking for "b"
  // among "a" and "c" stops at "c".
  if (it == members.end() || it->key.text() != key) return nullptr;
  return &it->value;
}

std::string_view JsonValue::text() const noexcept {
  if (!isString()) return {};
  return asString();
}

bool operator==(const JsonValue& a, const JsonValue& b) noexcept {
  // Kinds are compared before content, so an unsigned 1 and a signed 1 differ.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case JsonValue::Kind::Null:
      return true;
    case JsonValue::Kind::Boolean:
      return a.asBoolean() == b.asBoolean();
    case JsonValue::Kind::Unsigned:
      return a.asUnsigned() == b.asUnsigned();
    case JsonValue::Kind::Signed:
      return a.asSigned() == b.asSigned();
    case JsonValue::Kind::Double:
      // A NaN equals nothing, so a value holding one is unequal even to itself.
      return a.asDouble() == b.asDouble();
    case JsonValue::Kind::String:
      return a.asString() == b.asString();
    case JsonValue::Kind::Array:
      return std::ranges::equal(a.asArray(), b.asArray());
    case JsonValue::Kind::Object:
      return std::ranges::equal(a.asObject(), b.asObject(),
                                [](const JsonMember& x, const JsonMember& y) {
                                  return x.key.text() == y.key.text() && x.value == y.value;
                                });
  }
  return false;
}

}  // namespace quorvel::utils::json
