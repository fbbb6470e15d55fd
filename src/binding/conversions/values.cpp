#include "binding/conversions/values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>

#include "binding/conversions/json_decoder.h"
#include "utils/unicode/ascii.h"
#include "utils/utf8.h"

namespace quorvel::binding {

namespace {

using utils::json::JsonValue;

// Texts from this many bytes on are decoded by the module rather than by the runtime.
constexpr std::size_t kDecodedHere = 4096;

const char* typeName(napi_valuetype type) {
  switch (type) {
    case napi_undefined:
      return "undefined";
    case napi_null:
      return "null";
    case napi_boolean:
      return "boolean";
    case napi_number:
      return "number";
    case napi_string:
      return "string";
    case napi_symbol:
      return "symbol";
    case napi_object:
      return "object";
    case napi_function:
      return "function";
    case napi_external:
      return "external";
    case napi_bigint:
      return "bigint";
  }
  return "unknown";
}

// Reads a JavaScript string without reporting failures; used only to describe values.
bool readString(napi_env env, napi_value value, std::string& out) {
  std::size_t length = 0;
  if (napi_get_value_string_utf8(env, value, nullptr, 0, &length) != napi_ok) return false;
  out.resize(length);
  return napi_get_value_string_utf8(env, value, out.data(), length + 1, &length) == napi_ok;
}

// JSON.stringify of an object. It may run the object's own toJSON or getters; whatever they
// throw is dropped, since the caller is already reporting a failure of its own.
bool jsonText(napi_env env, napi_value object, std::string& out) {
  napi_value global, json, stringify, text;
  napi_valuetype textType;
  const bool ok = napi_get_global(env, &global) == napi_ok &&
                  napi_get_named_property(env, global, "JSON", &json) == napi_ok &&
                  napi_get_named_property(env, json, "stringify", &stringify) == napi_ok &&
                  napi_call_function(env, json, stringify, 1, &object, &text) == napi_ok &&
                  napi_typeof(env, text, &textType) == napi_ok && textType == napi_string &&
                  readString(env, text, out);
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value ignored;
    napi_get_and_clear_last_exception(env, &ignored);
  }
  return ok;
}

// Names a value for a message: an object by its JSON text, a function by its name, a
// boolean or number by its text, anything else by its type.
std::string describe(napi_env env, napi_value value) {
  napi_valuetype type;
  if (napi_typeof(env, value, &type) != napi_ok) return "unknown";
  std::string text;
  switch (type) {
    case napi_object:
      if (jsonText(env, value, text)) return text;
      return "object";
    case napi_function: {
      napi_value name;
      if (napi_get_named_property(env, value, "name", &name) == napi_ok &&
          readString(env, name, text) && !text.empty()) {
        return "function " + text;
      }
      return "function";
    }
    case napi_boolean:
    case napi_number: {
      napi_value asText;
      if (napi_coerce_to_string(env, value, &asText) == napi_ok && readString(env, asText, text)) {
        return text;
      }
      return typeName(type);
    }
    default:
      return typeName(type);
  }
}

}  // namespace

Result<std::string_view> toText(napi_env env, napi_value value, TextBuffer& buffer) {
  // Most arguments are short: one copy into the buffer spares the call that measures the
  // length. The runtime writes only whole characters (at most 4 bytes each), so when at
  // least 4 bytes of room are left over the whole string was written.
  std::size_t length = 0;
  napi_status status =
      napi_get_value_string_utf8(env, value, buffer.bytes.data(), buffer.bytes.size(), &length);
  if (status == napi_ok && length + 4 < buffer.bytes.size()) {
    return std::string_view(buffer.bytes.data(), length);
  }
  if (status == napi_ok) status = napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  if (status == napi_ok) {
    buffer.longText.assign(length, '\0');
    status = napi_get_value_string_utf8(env, value, buffer.longText.data(), length + 1, &length);
    if (status == napi_ok) return std::string_view(buffer.longText);
  }
  return fail(status, "Expected a string argument, got " + describe(env, value));
}

Result<std::string> toString(napi_env env, napi_value value) {
  TextBuffer buffer;
  QUORVEL_TRY(text, toText(env, value, buffer));
  return std::string(text);
}

Result<std::uint32_t> toUint32(napi_env env, napi_value value) {
  std::uint32_t number = 0;
  const napi_status status = napi_get_value_uint32(env, value, &number);
  if (status == napi_ok) return number;
  napi_valuetype type = napi_undefined;
  napi_typeof(env, value, &type);
  return fail(status, std::string("Expected a number argument, got ") + typeName(type));
}

napi_status createString(napi_env env, std::string_view text, napi_value* result) {
  // ASCII text is the same string read as Latin-1, which the runtime copies without decoding.
  if (utils::unicode::isAscii(text))
    return napi_create_string_latin1(env, text.data(), text.size(), result);
  // A long text (a file's content) is decoded here, where runs of ASCII go eight bytes a
  // step, and copied as UTF-16: the runtime's decoder reads it twice, a byte at a time. Both
  // give each ill-formed subpart as U+FFFD.
  if (text.size() >= kDecodedHere) {
    const auto units = std::make_unique_for_overwrite<char16_t[]>(text.size());
    const std::size_t written = utils::utf8::writeUtf16(text, units.get());
    return napi_create_string_utf16(env, units.get(), written, result);
  }
  return napi_create_string_utf8(env, text.data(), text.size(), result);
}

Result<napi_value> fromString(napi_env env, std::string_view text) {
  napi_value value;
  const napi_status status = createString(env, text, &value);
  if (status != napi_ok) return fail(status, "Failed to create napi string value");
  return value;
}

Result<napi_value> fromBoolean(napi_env env, bool flag) {
  napi_value value;
  const napi_status status = napi_get_boolean(env, flag, &value);
  if (status != napi_ok) return fail(status, "Failed to create napi boolean value");
  return value;
}

Result<napi_value> fromUint32(napi_env env, std::uint32_t number) {
  napi_value value;
  const napi_status status = napi_create_uint32(env, number, &value);
  if (status != napi_ok) return fail(status, "Failed to create napi u32 value");
  return value;
}

Result<napi_value> undefinedValue(napi_env env) {
  napi_value value;
  const napi_status status = napi_get_undefined(env, &value);
  if (status != napi_ok) return fail(status, "Failed to create napi undefined value");
  return value;
}

Result<napi_value> nullValue(napi_env env) {
  napi_value value;
  const napi_status status = napi_get_null(env, &value);
  if (status != napi_ok) return fail(status, "Failed to create napi null value");
  return value;
}

Result<napi_value> arrayOf(napi_env env, std::span<const napi_value> elements) {
  // What assignment would make on an array of its own.
  constexpr auto kElementMember =
      static_cast<napi_property_attributes>(napi_writable | napi_enumerable | napi_configurable);
  napi_value array = nullptr;
  napi_status status = napi_create_array_with_length(env, elements.size(), &array);
  if (status != napi_ok) return fail(status, "Failed to create napi Array");
  // Defined in batches, each element under its index as a string key.
  constexpr std::size_t kBatch = 64;
  std::array<napi_property_descriptor, kBatch> batch;
  for (std::size_t start = 0; start < elements.size(); start += kBatch) {
    const std::size_t count = std::min(kBatch, elements.size() - start);
    for (std::size_t i = 0; i < count; ++i) {
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, start + i).ptr;
      napi_value key = nullptr;
      status = napi_create_string_latin1(env, digits, static_cast<std::size_t>(end - digits), &key);
      if (status != napi_ok) {
        return fail(status, "Failed to set element with index `" + std::to_string(start + i) + "`");
      }
      batch[i] = {nullptr,        key,    nullptr, nullptr, nullptr, elements[start + i],
                  kElementMember, nullptr};
    }
    status = napi_define_properties(env, array, count, batch.data());
    if (status != napi_ok) {
      return fail(status, "Failed to set element with index `" + std::to_string(start) + "`");
    }
  }
  return array;
}

Result<napi_value> elementOf(napi_env env, napi_value array, std::size_t index) {
  napi_value element = nullptr;
  const napi_status status =
      napi_get_element(env, array, static_cast<std::uint32_t>(index), &element);
  if (status != napi_ok) {
    return fail(status, "Failed to get element with index `" + std::to_string(index) + "`");
  }
  return element;
}

namespace {

Result<napi_value> newObject(napi_env env) {
  napi_value object;
  const napi_status status = napi_create_object(env, &object);
  if (status != napi_ok) return fail(status, "Failed to create napi Object");
  return object;
}

Result<napi_value> propertyKey(napi_env env, std::string_view key) {
  napi_value keyValue;
  const napi_status status = createString(env, key, &keyValue);
  if (status != napi_ok) {
    return fail(status, "Failed to create property key with `" + std::string(key) + "`");
  }
  return keyValue;
}

constexpr auto kDataMember =
    static_cast<napi_property_attributes>(napi_writable | napi_enumerable | napi_configurable);

napi_property_descriptor dataMember(napi_value key, napi_value value) {
  return {nullptr, key, nullptr, nullptr, nullptr, value, kDataMember, nullptr};
}

// Defines all members of a fresh plain object in one call. A writable, enumerable and
// configurable data member is what assignment would make there, and the runtime defines
// those on its fast path; unlike assignment, a "__proto__" member stays an own property
// instead of replacing the prototype. `keyOf(i)` names member i for the failure message.
template <typename KeyOf>
Outcome defineMembers(napi_env env, napi_value object, const napi_property_descriptor* members,
                      std::size_t count, KeyOf&& keyOf) {
  if (count == 0) return done();
  const napi_status status = napi_define_properties(env, object, count, members);
  if (status == napi_ok) return done();
  // Name the first member that did not get defined.
  std::size_t failed = 0;
  for (bool has = true; failed + 1 < count; ++failed) {
    if (napi_has_own_property(env, object, members[failed].name, &has) != napi_ok || !has) break;
  }
  return fail(status, "Failed to set property with field `" + std::string(keyOf(failed)) + "`");
}

class Converter {
 public:
  explicit Converter(napi_env env) : env_(env) {}

  Result<napi_value> convert(const JsonValue& json) {
    napi_value value = nullptr;
    napi_status status = napi_ok;
    switch (json.kind()) {
      case JsonValue::Kind::Null:
        status = napi_get_null(env_, &value);
        if (status != napi_ok) return fail(status, "Failed to create napi null value");
        return value;
      case JsonValue::Kind::Boolean:
        return fromBoolean(env_, json.asBoolean());
      case JsonValue::Kind::Double:
        status = napi_create_double(env_, json.asDouble(), &value);
        if (status != napi_ok) return fail(status, "Failed to create napi f64 value");
        return value;
      case JsonValue::Kind::Signed:
        status = napi_create_int64(env_, json.asSigned(), &value);
        if (status != napi_ok) return fail(status, "Failed to create napi i64 value");
        return value;
      case JsonValue::Kind::Unsigned: {
        const std::uint64_t number = json.asUnsigned();
        if (number <= static_cast<std::uint64_t>(INT64_MAX)) {
          status = napi_create_int64(env_, static_cast<std::int64_t>(number), &value);
          if (status != napi_ok) return fail(status, "Failed to create napi i64 value");
          return value;
        }
        // Above 2^63 - 1 the decimal digits survive only as a string.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return fromString(env_, std::string_view(digits, static_cast<std::size_t>(end - digits)));
      }
      case JsonValue::Kind::String:
        return fromString(env_, json.asString());
      case JsonValue::Kind::Array: {
        // Nested arrays are made and gone from the stack before this one's next element.
        const std::size_t base = elements_.size();
        for (const JsonValue& element : json.asArray()) {
          QUORVEL_TRY(converted, convert(element));
          elements_.push_back(converted);
        }
        Result<napi_value> array =
            arrayOf(env_, std::span<const napi_value>(elements_).subspan(base));
        elements_.resize(base);
        return array;
      }
      case JsonValue::Kind::Object: {
        const utils::json::JsonObject members = json.asObject();
        QUORVEL_TRY(object, newObject(env_));
        // The members of nested objects are gathered above this object's and gone again
        // before its next member, so this object's descriptors stay contiguous.
        const std::size_t base = descriptors_.size();
        for (const auto& [key, member] : members) {
          QUORVEL_TRY(memberValue, convert(member));
          QUORVEL_TRY(keyValue, keys_.get(env_, key.text()));
          descriptors_.push_back(dataMember(keyValue, memberValue));
        }
        Outcome defined = defineMembers(
            env_, object, descriptors_.data() + base, members.size(),
            [&members](std::size_t i) -> std::string_view { return members[i].key.text(); });
        descriptors_.resize(base);
        QUORVEL_CHECK(std::move(defined));
        return object;
      }
    }
    return fail(napi_generic_failure, "Unknown JSON value");
  }

 private:
  napi_env env_;
  PropertyKeys keys_;
  std::vector<napi_property_descriptor> descriptors_;
  std::vector<napi_value> elements_;
};

}  // namespace

Result<napi_value> fromJson(napi_env env, const JsonValue& json) {
  QUORVEL_TRY(decoded, decodeJson(env, json));
  if (decoded != nullptr) return decoded;
  Converter converter(env);
  return converter.convert(json);
}

Result<napi_value> fromJson(napi_env env, const utils::json::JsonDocument& document) {
  QUORVEL_TRY(decoded, decodeJson(env, document, document.census()));
  if (decoded != nullptr) return decoded;
  Converter converter(env);
  return converter.convert(document);
}

Result<napi_value> PropertyKeys::get(napi_env env, std::string_view key) {
  if (const napi_value* made = made_.find(key)) return *made;
  QUORVEL_TRY(keyValue, propertyKey(env, key));
  made_.add(key, keyValue);
  return keyValue;
}

Result<napi_value> fromStringProperties(
    napi_env env, PropertyKeys& keys,
    std::initializer_list<std::pair<std::string_view, std::string_view>> properties) {
  QUORVEL_TRY(object, newObject(env));
  // Defined in batches of up to kMost, each batch in one call.
  constexpr std::size_t kMost = 8;
  std::array<napi_property_descriptor, kMost> members;
  std::size_t count = 0;
  std::size_t defined = 0;
  for (const auto& [key, text] : properties) {
    QUORVEL_TRY(value, fromString(env, text));
    QUORVEL_TRY(keyValue, keys.get(env, key));
    members[count++] = dataMember(keyValue, value);
    if (count == kMost || defined + count == properties.size()) {
      QUORVEL_CHECK(defineMembers(env, object, members.data(), count, [&](std::size_t i) {
        return (properties.begin() + defined + i)->first;
      }));
      defined += count;
      count = 0;
    }
  }
  return object;
}

Result<napi_value> fromStringProperties(
    napi_env env, std::initializer_list<std::pair<std::string_view, std::string_view>> properties) {
  PropertyKeys keys;
  return fromStringProperties(env, keys, properties);
}

}  // namespace quorvel::binding
