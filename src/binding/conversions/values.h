// @brief Conversions between JavaScript values and native ones, each failure carrying the
// status of the Node-API call that failed.
#pragma once

#include <node_api.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "binding/call/failure.h"
#include "binding/conversions/small_key_map.h"
#include "utils/json/json_document.h"
#include "utils/json/json_value.h"

namespace quorvel::binding {

// Arguments. No implicit conversion to string takes place.
Result<std::string> toString(napi_env env, napi_value value);

// Room for a string argument that is only looked at during the call: short ones are read
// into the buffer itself, so reading them allocates nothing.
struct TextBuffer {
  std::array<char, 512> bytes;
  std::string longText;
};
// The text of a string argument, held by `buffer`.
Result<std::string_view> toText(napi_env env, napi_value value, TextBuffer& buffer);
Result<std::uint32_t> toUint32(napi_env env, napi_value value);

// Results.
Result<napi_value> fromString(napi_env env, std::string_view text);
// napi_create_string_utf8, or its Latin-1 twin for ASCII text, which makes the same string.
napi_status createString(napi_env env, std::string_view text, napi_value* result);
Result<napi_value> fromBoolean(napi_env env, bool value);
Result<napi_value> fromUint32(napi_env env, std::uint32_t value);
Result<napi_value> undefinedValue(napi_env env);
Result<napi_value> nullValue(napi_env env);
Result<napi_value> fromJson(napi_env env, const utils::json::JsonValue& value);
// The same; a document read from text is converted without first walking it for its size.
Result<napi_value> fromJson(napi_env env, const utils::json::JsonDocument& document);

// The key strings made during one conversion. Results repeat a few keys many times, and V8
// internalizes a key string the first time it names a property, so reusing that string
// spares a string creation and a string-table lookup per property. Only key strings are
// shared, never values, and only within one call: the table lives on the caller's stack.
// The keys viewed must outlive the table.
class PropertyKeys {
 public:
  // The key string for `key`, made with napi_create_string_utf8 on first use.
  Result<napi_value> get(napi_env env, std::string_view key);

 private:
  SmallKeyMap<napi_value> made_;
};

// A plain object with string properties, created in the order given.
Result<napi_value> fromStringProperties(
    napi_env env, std::initializer_list<std::pair<std::string_view, std::string_view>> properties);
// The same, taking its key strings from `keys`.
Result<napi_value> fromStringProperties(
    napi_env env, PropertyKeys& keys,
    std::initializer_list<std::pair<std::string_view, std::string_view>> properties);

Result<napi_value> elementOf(napi_env env, napi_value array, std::size_t index);

// A new array of `elements`, in order: every array the module makes natively comes from here.
// The elements are defined, not assigned, so that a setter or read-only element that code put
// on Array.prototype or Object.prototype never meets them.
Result<napi_value> arrayOf(napi_env env, std::span<const napi_value> elements);

// An array of `items.size()` elements, each made by `convert(item)`; the first failure ends
// the conversion.
template <typename Item, typename Convert>
Result<napi_value> fromArray(napi_env env, std::vector<Item>& items, Convert&& convert) {
  std::vector<napi_value> elements;
  elements.reserve(items.size());
  for (Item& item : items) {
    QUORVEL_TRY(element, convert(item));
    elements.push_back(element);
  }
  return arrayOf(env, elements);
}

}  // namespace quorvel::binding
