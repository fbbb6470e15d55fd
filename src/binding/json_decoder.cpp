#include "binding/json_decoder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "binding/convert.h"
#include "binding/script.h"
#include "binding/thread_state.h"

namespace quorvel::binding {

namespace {

using utils::json::JsonValue;

// The tape, in 32-bit integers: the key table, the table of new shapes, then the value.
//   key table:   count, then per key its pool (0 ASCII, 1 other) and start and end offsets
//   shape table: count, then per shape its member count and the key index of each member
//   value:       0 null | 1 false | 2 true | 3 number (the next double) |
//                4 start end (ASCII pool) | 5 start end (other pool) |
//                6 length, elements | 7 shape, then the value of each member
// Offsets count UTF-16 code units, so that the decoder slices the pools directly.
//
// The decoder takes the intrinsics it uses when it is compiled, so that later changes to
// the globals do not reach it. Each object starts as a copy of its shape's template, whose
// members are defined (so "__proto__" too is an own member); assignment then only
// overwrites own data members and can meet nothing on a prototype. Copying the template is
// also how the engine makes objects of one shape fastest. The templates outlive the call:
// the environment's shape registry numbers every shape it has sent, so a document sends
// only shapes the decoder has not seen, and their keys. An array element, though, is
// new on assignment: a setter or read-only element that code added to Array.prototype or
// Object.prototype would meet it. So each document checks once that neither holds an
// element, and defines the elements when one does.
constexpr const char* kDecoderSource = R"js((function () {
  'use strict';
  const ObjectPrototype = Object.prototype;
  const ArrayPrototype = Array.prototype;
  const { defineProperty, getOwnPropertyNames, getPrototypeOf } = Object;
  const ArrayConstructor = Array;
  const slice = Function.prototype.call.bind(String.prototype.slice);
  const member = { __proto__: null, value: undefined, writable: true, enumerable: true,
    configurable: true };
  let tape, numbers, ascii, other, at, numberAt, assign;
  let templates = new ArrayConstructor(0);
  let shapeKeys = new ArrayConstructor(0);

  function define(target, key, value) {
    member.value = value;
    defineProperty(target, key, member);
    member.value = undefined;
  }

  // Own property names list the elements first.
  function holdsElement(prototype) {
    const names = getOwnPropertyNames(prototype);
    if (names.length === 0) return false;
    const index = names[0] >>> 0;
    return index !== 4294967295 && '' + index === names[0];
  }

  function assignable() {
    return getPrototypeOf(ArrayPrototype) === ObjectPrototype && !holdsElement(ArrayPrototype) &&
      !holdsElement(ObjectPrototype);
  }

  function store(array, index, value) {
    if (assign) {
      array[index] = value;
    } else {
      define(array, index, value);
    }
  }

  function value() {
    switch (tape[at++]) {
      case 0: return null;
      case 1: return false;
      case 2: return true;
      case 3: return numbers[numberAt++];
      case 4: {
        const text = slice(ascii, tape[at], tape[at + 1]);
        at += 2;
        return text;
      }
      case 5: {
        const text = slice(other, tape[at], tape[at + 1]);
        at += 2;
        return text;
      }
      case 6: {
        const length = tape[at++];
        const array = new ArrayConstructor(length);
        if (assign) {
          for (let i = 0; i < length; ++i) array[i] = value();
        } else {
          for (let i = 0; i < length; ++i) define(array, i, value());
        }
        return array;
      }
      default: {
        const shape = tape[at++];
        const object = { ...templates[shape] };
        const names = shapeKeys[shape];
        for (let i = 0; i < names.length; ++i) object[names[i]] = value();
        return object;
      }
    }
  }

  return function decode(tapeArray, numberArray, asciiPool, otherPool, firstShape) {
    tape = tapeArray;
    numbers = numberArray;
    ascii = asciiPool;
    other = otherPool;
    at = 0;
    numberAt = 0;
    try {
      assign = assignable();
      const keyCount = tape[at++];
      const keys = new ArrayConstructor(keyCount);
      for (let i = 0; i < keyCount; ++i) {
        store(keys, i, slice(tape[at] === 0 ? ascii : other, tape[at + 1], tape[at + 2]));
        at += 3;
      }
      const shapeCount = tape[at++];
      if (firstShape === 0) {
        templates = new ArrayConstructor(0);
        shapeKeys = new ArrayConstructor(0);
      }
      for (let i = firstShape; i < firstShape + shapeCount; ++i) {
        const size = tape[at++];
        const template = {};
        const names = new ArrayConstructor(size);
        for (let j = 0; j < size; ++j) {
          const key = keys[tape[at++]];
          define(template, key, undefined);
          store(names, j, key);
        }
        store(templates, i, template);
        store(shapeKeys, i, names);
      }
      return value();
    } finally {
      tape = numbers = ascii = other = undefined;
    }
  };
})())js";

enum Op : std::int32_t {
  kNull = 0,
  kFalse = 1,
  kTrue = 2,
  kNumber = 3,
  kAsciiText = 4,
  kOtherText = 5,
  kArray = 6,
  kObject = 7
};

// Beyond this many shapes the registry starts over, so that documents of ever new shapes
// do not pile up templates.
constexpr std::size_t kMostShapes = std::size_t{1} << 14;

// Well below the engine's longest string, so that each pool can be made.
constexpr std::size_t kMostPoolUnits = std::size_t{1} << 28;

// UTF-16 code units of valid UTF-8: one per lead byte, two for a four-byte sequence.
std::size_t utf16Length(std::string_view text) noexcept {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    units +=
        static_cast<std::size_t>((byte & 0xC0) != 0x80) + static_cast<std::size_t>(byte >= 0xF0);
  }
  return units;
}

class TapeWriter {
 public:
  explicit TapeWriter(JsonShapeRegistry& registry) : registry_(registry) {
    keyTable_.push_back(0);
    shapeTable_.push_back(0);
  }

  // False when the texts outgrow the pools.
  bool write(const JsonValue& json) {
    switch (json.kind()) {
      case JsonValue::Kind::Null:
        ops_.push_back(kNull);
        return true;
      case JsonValue::Kind::Boolean:
        ops_.push_back(json.asBoolean() ? kTrue : kFalse);
        return true;
      case JsonValue::Kind::Double:
        return number(json.asDouble());
      case JsonValue::Kind::Signed:
        return number(static_cast<double>(json.asSigned()));
      case JsonValue::Kind::Unsigned: {
        const std::uint64_t value = json.asUnsigned();
        if (value <= static_cast<std::uint64_t>(INT64_MAX)) {
          return number(static_cast<double>(static_cast<std::int64_t>(value)));
        }
        // Above 2^63 - 1 the decimal digits survive only as a string.
        return text(std::to_string(value));
      }
      case JsonValue::Kind::String:
        return text(json.asString());
      case JsonValue::Kind::Array: {
        const auto& elements = json.asArray();
        ops_.push_back(kArray);
        ops_.push_back(static_cast<std::int32_t>(elements.size()));
        for (const JsonValue& element : elements) {
          if (!write(element)) return false;
        }
        return true;
      }
      case JsonValue::Kind::Object: {
        const auto& members = json.asObject();
        const std::int32_t shape = shapeIndex(members);
        if (shape < 0) return false;
        ops_.push_back(kObject);
        ops_.push_back(shape);
        for (const auto& member : members) {
          if (!write(member.second)) return false;
        }
        return true;
      }
    }
    return false;
  }

  Result<napi_value> decode(napi_env env, napi_value decoder) {
    const std::size_t integers = keyTable_.size() + shapeTable_.size() + ops_.size();
    const std::size_t numbersOffset = (integers * sizeof(std::int32_t) + 7) & ~std::size_t{7};
    const std::size_t bytes = numbersOffset + numbers_.size() * sizeof(double);
    void* data = nullptr;
    napi_value buffer = nullptr;
    napi_value args[5] = {};
    napi_status status = napi_create_arraybuffer(env, bytes, &data, &buffer);
    if (status != napi_ok) return fail(status, "Failed to create napi ArrayBuffer");
    auto* bytesOut = static_cast<unsigned char*>(data);
    unsigned char* out = bytesOut;
    for (const auto* part : {&keyTable_, &shapeTable_, &ops_}) {
      std::memcpy(out, part->data(), part->size() * sizeof(std::int32_t));
      out += part->size() * sizeof(std::int32_t);
    }
    if (!numbers_.empty()) {
      std::memcpy(bytesOut + numbersOffset, numbers_.data(), numbers_.size() * sizeof(double));
    }
    status = napi_create_typedarray(env, napi_int32_array, integers, buffer, 0, &args[0]);
    if (status == napi_ok) {
      status = napi_create_typedarray(env, napi_float64_array, numbers_.size(), buffer,
                                      numbersOffset, &args[1]);
    }
    if (status != napi_ok) return fail(status, "Failed to create napi TypedArray");
    status = napi_create_string_latin1(env, ascii_.data(), ascii_.size(), &args[2]);
    if (status == napi_ok)
      status = napi_create_string_utf8(env, other_.data(), other_.size(), &args[3]);
    if (status != napi_ok) return fail(status, "Failed to create napi string value");
    status = napi_create_int32(env, firstShape_, &args[4]);
    if (status != napi_ok) return fail(status, "Failed to create napi i32 value");
    // A decoder that fails part way keeps whatever templates it made; the shapes enter the
    // registry only once it succeeds, so the next document sends them again.
    if (firstShape_ == 0) registry_.clear();
    napi_value receiver = nullptr;
    napi_value result = nullptr;
    status = napi_get_undefined(env, &receiver);
    if (status == napi_ok) status = napi_call_function(env, receiver, decoder, 5, args, &result);
    if (status != napi_ok) return fail(status, "Failed to build the JSON value");
    for (auto& [signature, shape] : newShapes_) registry_.emplace(std::move(signature), shape);
    return result;
  }

 private:
  bool number(double value) {
    ops_.push_back(kNumber);
    numbers_.push_back(value);
    return true;
  }

  bool text(std::string_view value) {
    const bool ascii = isAscii(value);
    const std::int32_t start = ascii ? append(value) : appendOther(value);
    if (start < 0) return false;
    ops_.push_back(ascii ? kAsciiText : kOtherText);
    ops_.push_back(start);
    ops_.push_back(static_cast<std::int32_t>(ascii ? ascii_.size() : otherUnits_));
    return true;
  }

  // Each pool gives the offset where the text starts, or -1 when it would grow too long.
  std::int32_t append(std::string_view value) {
    const std::size_t start = ascii_.size();
    if (kMostPoolUnits - start < value.size()) return -1;
    ascii_.append(value);
    return static_cast<std::int32_t>(start);
  }

  std::int32_t appendOther(std::string_view value) {
    const std::size_t start = otherUnits_;
    const std::size_t units = utf16Length(value);
    if (kMostPoolUnits - start < units) return -1;
    other_.append(value);
    otherUnits_ += units;
    return static_cast<std::int32_t>(start);
  }

  // The index of `key` in the key table, entering it on first use; -1 when the pools are full.
  std::int32_t keyIndex(std::string_view key) {
    for (std::size_t i = 0; i < recentCount_; ++i) {
      if (recent_[i].first == key) return recent_[i].second;
    }
    if (const auto found = more_.find(key); found != more_.end()) return found->second;
    const bool ascii = isAscii(key);
    const std::int32_t start = ascii ? append(key) : appendOther(key);
    if (start < 0) return -1;
    keyTable_.push_back(ascii ? 0 : 1);
    keyTable_.push_back(start);
    keyTable_.push_back(static_cast<std::int32_t>(ascii ? ascii_.size() : otherUnits_));
    const std::int32_t index = keyTable_[0]++;
    if (recentCount_ < kInline) {
      recent_[recentCount_++] = {key, index};
    } else {
      more_.emplace(key, index);
    }
    return index;
  }

  // The number of the shape of an object with `members`, entering a new shape in the tape;
  // -1 when the pools are full.
  std::int32_t shapeIndex(const utils::json::JsonObject& members) {
    signature_.clear();
    for (const auto& member : members) {
      const auto length = static_cast<std::uint32_t>(member.first.size());
      signature_.append(reinterpret_cast<const char*>(&length), sizeof length);
      signature_.append(member.first);
    }
    // When the registry starts over, the decoder forgets its templates.
    if (firstShape_ > 0) {
      if (const auto found = registry_.find(signature_); found != registry_.end()) {
        return found->second;
      }
    }
    if (const auto found = newShapes_.find(signature_); found != newShapes_.end()) {
      return found->second;
    }
    shapeTable_.push_back(static_cast<std::int32_t>(members.size()));
    for (const auto& member : members) {
      const std::int32_t index = keyIndex(member.first);
      if (index < 0) return -1;
      shapeTable_.push_back(index);
    }
    const std::int32_t shape = firstShape_ + shapeTable_[0]++;
    newShapes_.emplace(signature_, shape);
    return shape;
  }

  // Most documents have a handful of distinct keys: those are searched in place.
  static constexpr std::size_t kInline = 8;
  std::pair<std::string_view, std::int32_t> recent_[kInline] = {};
  std::size_t recentCount_ = 0;
  std::unordered_map<std::string_view, std::int32_t> more_;

  // Shapes by their signature: the length and bytes of each key in turn.
  JsonShapeRegistry& registry_;
  const std::int32_t firstShape_ =
      registry_.size() < kMostShapes ? static_cast<std::int32_t>(registry_.size()) : 0;
  std::unordered_map<std::string, std::int32_t> newShapes_;
  std::string signature_;

  std::vector<std::int32_t> keyTable_;    // the count, then three integers per key
  std::vector<std::int32_t> shapeTable_;  // the count, then per shape its size and keys
  std::vector<std::int32_t> ops_;
  std::vector<double> numbers_;
  std::string ascii_;
  std::string other_;  // UTF-8, measured in UTF-16 code units by otherUnits_
  std::size_t otherUnits_ = 0;
};

}  // namespace

void installJsonDecoder(napi_env env) {
  JsonDecoderSlot::current().clear(env);
  const Result<napi_value> decoder = runScript(env, kDecoderSource);
  napi_valuetype type = napi_undefined;
  napi_ref ref = nullptr;
  if (decoder && napi_typeof(env, decoder.value(), &type) == napi_ok && type == napi_function &&
      napi_create_reference(env, decoder.value(), 1, &ref) == napi_ok) {
    JsonDecoderSlot::current().set(ref);
    return;
  }
  // Whatever went wrong, conversions still work, one value at a time.
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value ignored;
    napi_get_and_clear_last_exception(env, &ignored);
  }
}

void releaseJsonDecoder(napi_env env) {
  JsonDecoderSlot::current().clear(env);
}

Result<napi_value> decodeJson(napi_env env, const JsonValue& json) {
  const napi_ref ref = JsonDecoderSlot::current().get();
  if (ref == nullptr) return nullptr;
  napi_value decoder = nullptr;
  const napi_status status = napi_get_reference_value(env, ref, &decoder);
  if (status != napi_ok || decoder == nullptr) {
    return fail(status == napi_ok ? napi_generic_failure : status,
                "Failed to get the JSON decoder");
  }
  TapeWriter writer(JsonDecoderSlot::current().shapes());
  if (!writer.write(json)) return nullptr;
  return writer.decode(env, decoder);
}

}  // namespace quorvel::binding
