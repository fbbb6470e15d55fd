#include "binding/conversions/json_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/conversions/external_strings.h"
#include "binding/conversions/json_tape.h"
#include "binding/conversions/thread_scratch.h"
#include "binding/conversions/values.h"
#include "binding/js/json_decoder.js.h"
#include "binding/js/scripts.h"
#include "utils/json/json5_reader.h"
#include "utils/memory/large_allocator.h"

namespace quorvel::binding {

namespace {

using utils::json::JsonValue;

// The decoder itself is src/binding/js/json_decoder.js; the tape is described in json_tape.h.

void unmapTapeBuffer(napi_env, void* data, void* hint) {
  utils::memory::deallocate(data, reinterpret_cast<std::uintptr_t>(hint));
}

// A typed array of `type` over a new buffer holding `parts` one after the other.
template <typename T>
Result<napi_value> typedArrayOfCopies(napi_env env, napi_typedarray_type type,
                                      std::initializer_list<std::span<const T>> parts) {
  std::size_t length = 0;
  for (const std::span<const T> part : parts) length += part.size();
  void* data = nullptr;
  napi_value buffer = nullptr;
  napi_status status = napi_create_arraybuffer(env, length * sizeof(T), &data, &buffer);
  if (status != napi_ok) return fail(status, "Failed to create napi ArrayBuffer");
  auto* out = static_cast<unsigned char*>(data);
  for (const std::span<const T> part : parts) {
    if (part.empty()) continue;
    std::memcpy(out, part.data(), part.size_bytes());
    out += part.size_bytes();
  }
  napi_value array = nullptr;
  status = napi_create_typedarray(env, type, length, buffer, 0, &array);
  if (status != napi_ok) return fail(status, "Failed to create napi TypedArray");
  return array;
}

// A typed array of `type` over `length` items of `items` from `first` on. A large buffer's
// own memory, mapped for it, crosses as it is and is unmapped as soon as the engine lets go
// of it; memory the runtime allocated would go back to its allocator, which may keep it.
// Where the runtime takes no outside memory, and for a small buffer, a copy.
template <typename T>
Result<napi_value> typedArrayOf(napi_env env, napi_typedarray_type type, TapeBuffer<T>& items,
                                std::size_t first, std::size_t length) {
  const std::size_t bytes = items.capacity() * sizeof(T);
  if (utils::memory::kMapsLargeBlocks && bytes >= utils::memory::kLargeBlockBytes) {
    napi_value buffer = nullptr;
    napi_status status =
        napi_create_external_arraybuffer(env, items.data(), bytes, unmapTapeBuffer,
                                         reinterpret_cast<void*>(std::uintptr_t{bytes}), &buffer);
    if (status == napi_ok) {
      static_cast<void>(items.take());
      napi_value array = nullptr;
      status = napi_create_typedarray(env, type, length, buffer, first * sizeof(T), &array);
      if (status != napi_ok) return fail(status, "Failed to create napi TypedArray");
      return array;
    }
    if (status != napi_no_external_buffers_allowed) {
      return fail(status, "Failed to create napi ArrayBuffer");
    }
  }
  return typedArrayOfCopies<T>(env, type, {std::span<const T>(items.data() + first, length)});
}

// A string of a tape's pool. A large pool's own memory, mapped for it, becomes the string where
// the host makes such strings, and is unmapped once the engine lets go of it: the longer texts
// of the value are slices of it and may outlive the call. Otherwise a copy. When making the
// string fails, the memory may already be the engine's, and is not touched again.
template <typename Char>
napi_status poolString(napi_env env, TapeBuffer<Char>& pool, napi_value* result) {
  const std::size_t bytes = pool.capacity() * sizeof(Char);
  if (bytes >= utils::memory::kLargeBlockBytes && hostMakesExternalStrings()) {
    const std::size_t length = pool.size();
    return createExternalString(env, pool.take(), length, unmapTapeBuffer,
                                reinterpret_cast<void*>(std::uintptr_t{bytes}), result);
  }
  if constexpr (std::is_same_v<Char, char>) {
    return napi_create_string_latin1(env, pool.data(), pool.size(), result);
  } else {
    return napi_create_string_utf16(env, pool.data(), pool.size(), result);
  }
}

// The tape's integers as one Int32Array: the key table, the shape table, then the value.
Result<napi_value> tapeIntegers(napi_env env, JsonTape& tape) {
  const std::size_t tables = tape.keyTable.size() + tape.shapeTable.size();
  const std::size_t valueOps = tape.ops.size() - tape.opsBegin;
  if (tables > tape.opsBegin) {
    return typedArrayOfCopies<std::int32_t>(
        env, napi_int32_array,
        {tape.keyTable, tape.shapeTable,
         std::span<const std::int32_t>(tape.ops.data() + tape.opsBegin, valueOps)});
  }
  // The tables fit in the room in front of the value.
  std::int32_t* const at = tape.ops.data() + (tape.opsBegin - tables);
  std::copy(tape.keyTable.begin(), tape.keyTable.end(), at);
  std::copy(tape.shapeTable.begin(), tape.shapeTable.end(), at + tape.keyTable.size());
  return typedArrayOf(env, napi_int32_array, tape.ops, tape.opsBegin - tables, tables + valueOps);
}

// The shapes whose templates the decoder keeps between documents, and the bytes of their
// signatures (4 per key and the key's own): a few MiB of the engine's heap at most.
constexpr std::size_t kMostKeptShapes = 4096;
constexpr std::size_t kMostKeptShapeBytes = std::size_t{256} << 10;

Result<napi_value> decodeTape(napi_env env, napi_value decoder, JsonTape& tape,
                              JsonShapeRegistry& registry) {
  napi_value args[6] = {};
  QUORVEL_TRY(integers, tapeIntegers(env, tape));
  args[0] = integers;
  QUORVEL_TRY(numbers, typedArrayOf(env, napi_float64_array, tape.numbers, 0, tape.numbers.size()));
  args[1] = numbers;
  napi_status status = poolString(env, tape.ascii, &args[2]);
  if (status == napi_ok) status = poolString(env, tape.other, &args[3]);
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
  const StrongRef& ref = ThreadScratch::current().jsonDecoder;
  if (!ref) return nullptr;
  napi_value decoder = nullptr;
  const napi_status status = ref.get(env, &decoder);
  if (status != napi_ok || decoder == nullptr) {
    return fail(status == napi_ok ? napi_generic_failure : status,
                "Failed to get the JSON decoder");
  }
  return decoder;
}

}  // namespace

void installJsonDecoder(napi_env env) {
  ThreadScratch& scratch = ThreadScratch::current();
  scratch.jsonShapes = {};
  // When it cannot be compiled, conversions still work, one value at a time.
  scratch.jsonDecoder = compileFunction(env, js::json_decoder::kSource);
}

Result<napi_value> decodeJson(napi_env env, const JsonValue& json,
                              const utils::json::JsonCensus* census) {
  QUORVEL_TRY(decoder, installedDecoder(env));
  if (decoder == nullptr) return nullptr;
  JsonShapeRegistry& registry = ThreadScratch::current().jsonShapes;
  std::optional<JsonTape> tape = tapeOf(json, registry, census);
  if (!tape) return nullptr;
  return decodeTape(env, decoder, *tape, registry);
}

Result<napi_value> fromJson5(napi_env env, std::string_view text,
                             std::optional<utils::json::Json5Error>& error) {
  QUORVEL_TRY(decoder, installedDecoder(env));
  if (decoder != nullptr) {
    JsonShapeRegistry& registry = ThreadScratch::current().jsonShapes;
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
