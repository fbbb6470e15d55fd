#include "binding/conversions/json_decoder.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

Result<napi_value> decodeJson(napi_env env, const JsonValue& json) {
  QUORVEL_TRY(decoder, installedDecoder(env));
  if (decoder == nullptr) return nullptr;
  JsonShapeRegistry& registry = ThreadScratch::current().jsonShapes;
  std::optional<JsonTape> tape = tapeOf(json, registry);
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
