#include "binding/json_decoder.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/convert.h"
#include "binding/json_tape.h"
#include "binding/script.h"
#include "binding/thread_state.h"
#include "utils/json/json5_reader.h"
#include "utils/memory/large_allocator.h"

namespace quorvel::binding {

namespace {

using utils::json::JsonValue;

// The tape is described in json_tape.h.
//
// The decoder takes the intrinsics it uses when it is compiled, so that later changes to
// the globals do not reach it. Each object starts as a copy of its shape's template, whose
// members are defined (so "__proto__" too is an own member); assignment then only
// overwrites own data members and can meet nothing on a prototype. Copying the template is
// also how the engine makes objects of one shape fastest. The templates outlive the call,
// within a bound (kMostKeptShapes): the environment's shape registry numbers every shape it
// has sent, so a document sends only shapes the decoder has not seen, and their keys. An array
// element, though, is new on assignment: a setter or read-only element that code put on
// Array.prototype or Object.prototype would meet it. Short arrays are array literals, which define
// their elements; for a longer one the document checks once that neither prototype holds an element
// and assigns, or else takes Array.from over an array-like without a prototype, which defines them
// too. The decoder's own tables have no prototype, and each shape's list of keys is an array whose
// elements Array.from defined, so that its length is a plain read.
//
// A store whose key varies from call to call is slow in the engine once it has met many
// keys, and one loop over all shapes meets them all. So the first shapes each get a builder
// of their own, whose store sites, one per place in the object, each meet one key; the
// builders are copies of one function, written out below, since copies of one function
// share what their stores have met. Later shapes, and members past the unrolled ones, take
// the loop.
constexpr const char* kDecoderHead = R"js((function () {
  'use strict';
  const ObjectPrototype = Object.prototype;
  const ArrayPrototype = Array.prototype;
  const { defineProperty, getOwnPropertyNames, getPrototypeOf } = Object;
  const ArrayConstructor = Array;
  const arrayFrom = Function.prototype.call.bind(Array.from);
  const slice = Function.prototype.call.bind(String.prototype.slice);
  const member = { __proto__: null, value: undefined, writable: true, enumerable: true,
    configurable: true };
  let tape, numbers, ascii, other, at, numberAt, assign;
  let templates = { __proto__: null };
  let shapeKeys = { __proto__: null };
  let shapeBuilders = { __proto__: null };
  let nextBuilder = 0;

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

  const next = () => value();

  function array(length) {
    switch (length) {
      case 0: return [];
      case 1: return [value()];
      case 2: return [value(), value()];
      case 3: return [value(), value(), value()];
      case 4: return [value(), value(), value(), value()];
      case 5: return [value(), value(), value(), value(), value()];
      case 6: return [value(), value(), value(), value(), value(), value()];
      case 7: return [value(), value(), value(), value(), value(), value(), value()];
      case 8: return [value(), value(), value(), value(), value(), value(), value(), value()];
    }
    if (assign === undefined) assign = assignable();
    if (!assign) return arrayFrom(ArrayConstructor, { __proto__: null, length }, next);
    const array = new ArrayConstructor(length);
    for (let i = 0; i < length; ++i) array[i] = value();
    return array;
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
      case 6: return array(tape[at++]);
      default: {
        const shape = tape[at++];
        const object = { ...templates[shape] };
        const names = shapeKeys[shape];
        const build = shapeBuilders[shape];
        if (build !== undefined) return build(object, names, names.length);
        for (let i = 0; i < names.length; ++i) object[names[i]] = value();
        return object;
      }
    }
  }

  const builders = [
)js";

// After the builders.
constexpr const char* kDecoderTail = R"js(  ];

  return function decode(tapeArray, numberArray, asciiPool, otherPool, firstShape, keep) {
    tape = tapeArray;
    numbers = numberArray;
    ascii = asciiPool;
    other = otherPool;
    at = 0;
    numberAt = 0;
    assign = undefined;
    try {
      const keyCount = tape[at++];
      const keys = { __proto__: null };
      for (let i = 0; i < keyCount; ++i) {
        keys[i] = slice(tape[at] === 0 ? ascii : other, tape[at + 1], tape[at + 2]);
        at += 3;
      }
      const shapeCount = tape[at++];
      if (firstShape === 0) {
        templates = { __proto__: null };
        shapeKeys = { __proto__: null };
        shapeBuilders = { __proto__: null };
        nextBuilder = 0;
      }
      const nextKey = () => keys[tape[at++]];
      for (let i = firstShape; i < firstShape + shapeCount; ++i) {
        const size = tape[at++];
        const names = arrayFrom(ArrayConstructor, { __proto__: null, length: size }, nextKey);
        const template = {};
        for (let j = 0; j < size; ++j) define(template, names[j], undefined);
        templates[i] = template;
        shapeKeys[i] = names;
        if (shapeBuilders[i] === undefined && nextBuilder < builders.length) {
          shapeBuilders[i] = builders[nextBuilder++];
        }
      }
      return value();
    } finally {
      tape = numbers = ascii = other = undefined;
      if (!keep) {
        templates = { __proto__: null };
        shapeKeys = { __proto__: null };
        shapeBuilders = { __proto__: null };
        nextBuilder = 0;
      }
    }
  };
})())js";

// How many shapes get a builder of their own, and how many members each builder stores
// before it takes the loop.
constexpr int kShapeBuilders = 32;
constexpr int kUnrolledMembers = 16;

// The decoder's source: its head, the builders, its tail. Each builder stores the values of
// the members of `object` named in `names` in turn, the first `count` of them.
std::string decoderSource() {
  std::string builder = "    function (object, names, count) {\n";
  for (int m = 0; m < kUnrolledMembers; ++m) {
    const std::string at = std::to_string(m);
    builder += "      if (count === " + at + ") return object;\n";
    builder += "      object[names[" + at + "]] = value();\n";
  }
  builder += "      for (let i = " + std::to_string(kUnrolledMembers) +
             "; i < count; ++i) object[names[i]] = value();\n";
  builder += "      return object;\n    },\n";
  std::string source = kDecoderHead;
  for (int b = 0; b < kShapeBuilders; ++b) source += builder;
  source += kDecoderTail;
  return source;
}

void unmapTapeBuffer(napi_env, void* data, void* hint) {
  utils::memory::deallocate(data, reinterpret_cast<std::uintptr_t>(hint));
}

// The buffer a tape of `bytes` crosses in, and in `data` its memory. A large one is mapped
// for it and unmapped as soon as the engine lets go of it: memory the runtime allocated
// would go back to its allocator, which may keep it. Where the runtime takes no outside
// memory, its own.
Result<napi_value> tapeBuffer(napi_env env, std::size_t bytes, void*& data) {
  napi_value buffer = nullptr;
  if (utils::memory::kMapsLargeBlocks && bytes >= utils::memory::kLargeBlockBytes) {
    void* block = utils::memory::allocate(bytes);
    const napi_status status =
        napi_create_external_arraybuffer(env, block, bytes, unmapTapeBuffer,
                                         reinterpret_cast<void*>(std::uintptr_t{bytes}), &buffer);
    if (status == napi_ok) {
      data = block;
      return buffer;
    }
    utils::memory::deallocate(block, bytes);
    if (status != napi_no_external_buffers_allowed) {
      return fail(status, "Failed to create napi ArrayBuffer");
    }
  }
  const napi_status status = napi_create_arraybuffer(env, bytes, &data, &buffer);
  if (status != napi_ok) return fail(status, "Failed to create napi ArrayBuffer");
  return buffer;
}

// The shapes whose templates the decoder keeps between documents, and the bytes of their
// signatures (4 per key and the key's own): a few MiB of the engine's heap at most.
constexpr std::size_t kMostKeptShapes = 4096;
constexpr std::size_t kMostKeptShapeBytes = std::size_t{256} << 10;

Result<napi_value> decodeTape(napi_env env, napi_value decoder, const JsonTape& tape,
                              JsonShapeRegistry& registry) {
  const std::size_t integers = tape.keyTable.size() + tape.shapeTable.size() + tape.ops.size();
  const std::size_t numbersOffset = (integers * sizeof(std::int32_t) + 7) & ~std::size_t{7};
  const std::size_t bytes = numbersOffset + tape.numbers.size() * sizeof(double);
  void* data = nullptr;
  QUORVEL_TRY(buffer, tapeBuffer(env, bytes, data));
  napi_value args[6] = {};
  napi_status status = napi_ok;
  auto* bytesOut = static_cast<unsigned char*>(data);
  unsigned char* out = bytesOut;
  const auto put = [&out](const auto& part) {
    if (part.empty()) return;
    std::memcpy(out, part.data(), part.size() * sizeof(std::int32_t));
    out += part.size() * sizeof(std::int32_t);
  };
  put(tape.keyTable);
  put(tape.shapeTable);
  put(tape.ops);
  if (!tape.numbers.empty()) {
    std::memcpy(bytesOut + numbersOffset, tape.numbers.data(),
                tape.numbers.size() * sizeof(double));
  }
  status = napi_create_typedarray(env, napi_int32_array, integers, buffer, 0, &args[0]);
  if (status == napi_ok) {
    status = napi_create_typedarray(env, napi_float64_array, tape.numbers.size(), buffer,
                                    numbersOffset, &args[1]);
  }
  if (status != napi_ok) return fail(status, "Failed to create napi TypedArray");
  status = napi_create_string_latin1(env, tape.ascii.data(), tape.ascii.size(), &args[2]);
  if (status == napi_ok)
    status = napi_create_string_utf16(env, tape.other.data(), tape.other.size(), &args[3]);
  if (status != napi_ok) return fail(status, "Failed to create napi string value");
  status = napi_create_int32(env, tape.firstShape, &args[4]);
  if (status != napi_ok) return fail(status, "Failed to create napi i32 value");
  if (tape.firstShape == 0) registry = {};
  // Templates are kept only within the bound; past it the decoder forgets them all once the
  // value is built, and the next document starts over.
  std::size_t addedBytes = 0;
  for (const auto& entry : tape.newShapes) addedBytes += entry.first.size();
  const bool keep = registry.shapes.size() + tape.newShapes.size() <= kMostKeptShapes &&
                    registry.signatureBytes + addedBytes <= kMostKeptShapeBytes;
  status = napi_get_boolean(env, keep, &args[5]);
  if (status != napi_ok) return fail(status, "Failed to get napi boolean");
  // A decoder that fails part way keeps whatever templates it made; the shapes enter the
  // registry only once it succeeds, so the next document sends them again.
  napi_value receiver = nullptr;
  napi_value result = nullptr;
  status = napi_get_undefined(env, &receiver);
  if (status == napi_ok) status = napi_call_function(env, receiver, decoder, 6, args, &result);
  if (status != napi_ok) return fail(status, "Failed to build the JSON value");
  if (!keep) {
    registry = {};
    return result;
  }
  for (const auto& [signature, shape] : tape.newShapes) registry.shapes.emplace(signature, shape);
  registry.signatureBytes += addedBytes;
  return result;
}

// The installed decoder, or nullptr in the result when there is none.
Result<napi_value> installedDecoder(napi_env env) {
  const napi_ref ref = JsonDecoderSlot::current().get();
  if (ref == nullptr) return nullptr;
  napi_value decoder = nullptr;
  const napi_status status = napi_get_reference_value(env, ref, &decoder);
  if (status != napi_ok || decoder == nullptr) {
    return fail(status == napi_ok ? napi_generic_failure : status,
                "Failed to get the JSON decoder");
  }
  return decoder;
}

}  // namespace

void installJsonDecoder(napi_env env) {
  JsonDecoderSlot::current().clear(env);
  // When it cannot be compiled, conversions still work, one value at a time.
  JsonDecoderSlot::current().set(compileFunction(env, decoderSource().c_str()));
}

void releaseJsonDecoder(napi_env env) {
  JsonDecoderSlot::current().clear(env);
}

Result<napi_value> decodeJson(napi_env env, const JsonValue& json) {
  QUORVEL_TRY(decoder, installedDecoder(env));
  if (decoder == nullptr) return nullptr;
  JsonShapeRegistry& registry = JsonDecoderSlot::current().shapes();
  std::optional<JsonTape> tape = tapeOf(json, registry);
  if (!tape) return nullptr;
  return decodeTape(env, decoder, *tape, registry);
}

Result<napi_value> fromJson5(napi_env env, std::string_view text,
                             std::optional<utils::json::Json5Error>& error) {
  QUORVEL_TRY(decoder, installedDecoder(env));
  if (decoder != nullptr) {
    JsonShapeRegistry& registry = JsonDecoderSlot::current().shapes();
    auto tape = tapeOfJson5(text, registry);
    if (!tape) {
      error = std::move(tape.error());
      return nullptr;
    }
    if (tape.value()) return decodeTape(env, decoder, *tape.value(), registry);
  }
  auto json = utils::json::parseJson5(text);
  if (!json) {
    error = std::move(json.error());
    return nullptr;
  }
  return fromJson(env, json.value());
}

}  // namespace quorvel::binding
