// A second add-on over the same binding layer. Beside the module's own exports it offers
// entry points that reach what no public method can: JSON values no file produces, failures
// with causes or pending exceptions, a damaged constructor table, and JSON values without
// the decoder.
#include <node_api.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "binding/call/call_frame.h"
#include "binding/conversions/json_decoder.h"
#include "binding/conversions/json_tape.h"
#include "binding/conversions/thread_scratch.h"
#include "binding/objects/class_registry.h"
#include "binding/objects/registration.h"
#include "binding/objects/wrapping.h"
#include "utils/json/json5_reader.h"
#include "utils/unicode/alphabetic.h"
#include "utils/unicode/case_mapping.h"
#include "utils/unicode/normalization.h"
#include "utils/utf8.h"

namespace quorvel::binding {
namespace {

using utils::json::JsonDocument;
using Elements = std::vector<JsonDocument>;
using Members = std::vector<std::pair<std::string, JsonDocument>>;

napi_value parseJson5(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(text, frame.string(0));
    std::optional<utils::json::Json5Error> error;
    QUORVEL_TRY(value, fromJson5(frame.env(), text, error));
    if (error) {
      return fail(napi_generic_failure, std::to_string(error->line) + ":" +
                                            std::to_string(error->column) + ": " + error->message);
    }
    return value;
  });
}

// Both tapes of the JSON5 `text`, each against a copy of the current shape registry:
// { tree, stream }, each the tape as { keyTable, shapeTable, ops, numbers, ascii, other,
// firstShape, newShapes }, or { error } with the position and message.
JsonDocument tapeJson(
    const utils::Expected<std::optional<JsonTape>, utils::json::Json5Error>& tape) {
  Members members;
  if (!tape) {
    const auto& error = tape.error();
    members.emplace_back("error",
                         JsonDocument::string(std::to_string(error.line) + ":" +
                                              std::to_string(error.column) + ": " + error.message));
    return JsonDocument::object(std::move(members));
  }
  if (!tape.value()) return JsonDocument::null();
  const JsonTape& t = *tape.value();
  const auto integers = [](const auto& list) {
    Elements out;
    for (const std::int32_t n : list) out.push_back(JsonDocument::signedInteger(n));
    return JsonDocument::array(std::move(out));
  };
  Elements numbers;
  for (const double d : t.numbers) numbers.push_back(JsonDocument::number(d));
  Members shapes;
  for (const auto& [signature, shape] : t.newShapes) {
    // The signature as text: each key's length in bytes, then the key.
    std::string readable;
    for (std::size_t at = 0; at < signature.size();) {
      std::uint32_t length = 0;
      std::memcpy(&length, signature.data() + at, sizeof length);
      at += sizeof length;
      readable += std::to_string(length) + ":" + signature.substr(at, length) + ";";
      at += length;
    }
    shapes.emplace_back(std::move(readable), JsonDocument::signedInteger(shape));
  }
  members.emplace_back("keyTable", integers(t.keyTable));
  members.emplace_back("shapeTable", integers(t.shapeTable));
  members.emplace_back(
      "ops", integers(std::span<const std::int32_t>(t.ops.begin() + t.opsBegin, t.ops.end())));
  members.emplace_back("numbers", JsonDocument::array(std::move(numbers)));
  members.emplace_back("ascii", JsonDocument::string(std::string(t.ascii.begin(), t.ascii.end())));
  Elements other;
  for (const char16_t unit : t.other) other.push_back(JsonDocument::unsignedInteger(unit));
  members.emplace_back("other", JsonDocument::array(std::move(other)));
  members.emplace_back("firstShape", JsonDocument::signedInteger(t.firstShape));
  members.emplace_back("newShapes", JsonDocument::object(std::move(shapes)));
  return JsonDocument::object(std::move(members));
}

napi_value json5Tapes(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(text, frame.string(0));
    const JsonShapeRegistry registry = ThreadScratch::current().jsonShapes;
    auto parsed = utils::json::parseJson5(text);
    using Tape = utils::Expected<std::optional<JsonTape>, utils::json::Json5Error>;
    // The tree's tape sized from the text's census, and sized by walking the tree.
    const auto fromTree = [&](bool counted) -> Tape {
      if (!parsed) return utils::unexpected(parsed.error());
      return tapeOf(parsed.value(), registry, counted ? parsed.value().census() : nullptr);
    };
    Members members;
    members.emplace_back("tree", tapeJson(fromTree(true)));
    members.emplace_back("walked", tapeJson(fromTree(false)));
    members.emplace_back("stream", tapeJson(tapeOfJson5(text, registry)));
    return fromJson(frame.env(), JsonDocument::object(std::move(members)));
  });
}

napi_value jsonSample(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    Members members;
    members.emplace_back("b", JsonDocument::signedInteger(1));
    members.emplace_back("a", JsonDocument::signedInteger(2));
    members.emplace_back("uint64Max",
                         JsonDocument::unsignedInteger(std::numeric_limits<std::uint64_t>::max()));
    members.emplace_back("int64Max",
                         JsonDocument::unsignedInteger(static_cast<std::uint64_t>(INT64_MAX)));
    members.emplace_back("int64Min", JsonDocument::signedInteger(INT64_MIN));
    members.emplace_back("double", JsonDocument::number(0.5));
    members.emplace_back("null", JsonDocument::null());
    members.emplace_back(
        "list", JsonDocument::array({JsonDocument::boolean(true), JsonDocument::string("x")}));
    members.emplace_back("b", JsonDocument::signedInteger(3));
    return fromJson(frame.env(), JsonDocument::object(std::move(members)));
  });
}

// Throws a JavaScript error, then fails: the pending error must be what JavaScript sees.
napi_value failWithPendingException(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    napi_throw_error(frame.env(), nullptr, "already pending");
    return fail(napi_generic_failure, "the failure");
  });
}

napi_value failWithStatus(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(status, frame.uint32(0));
    Failure failure(static_cast<napi_status>(status), "with status " + std::to_string(status));
    failure.cause = std::make_unique<Failure>(napi_invalid_arg, "the cause");
    return utils::Unexpected<Failure>{std::move(failure)};
  });
}

const ClassInfo* classNamed(const std::string& name) {
  for (const ClassEntry& entry : ClassRegistry::classes()) {
    if (name == entry.info->jsName) return entry.info;
  }
  return nullptr;
}

// replaceConstructor(name, fn): later instances of that class are made with `fn`;
// replaceConstructor(name) removes the entry altogether.
napi_value replaceConstructor(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(name, frame.string(0));
    const ClassInfo* cls = classNamed(name);
    if (cls == nullptr) return fail(napi_invalid_arg, "no class " + name);
    napi_valuetype type = napi_undefined;
    napi_typeof(frame.env(), frame.arg(1), &type);
    StrongRef ref;
    if (type == napi_function) {
      napi_status status = napi_ok;
      ref = StrongRef::make(frame.env(), frame.arg(1), status);
      if (status != napi_ok) return fail(status, "Failed to create reference");
    }
    // The table drops the replaced reference and its prototype: objects of the class are
    // constructed with `fn` from now on.
    ConstructorTable::current().set(*cls, std::move(ref));
    return undefinedValue(frame.env());
  });
}

// throwInside(kind): a C++ exception thrown below the call frame, "bad_alloc" or another kind,
// which the frame must catch: it unwinds through the runtime and unwinder linked into the add-on.
[[gnu::noinline]] void throwOf(const std::string& kind) {
  if (kind == "bad_alloc") throw std::bad_alloc();
  throw std::length_error(kind);
}

napi_value throwInside(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(kind, frame.string(0));
    throwOf(kind);
    return undefinedValue(frame.env());
  });
}

// The Unicode data seen from JavaScript, one text at a time, so that a test can hold it
// against the runtime's own over every code point in a few calls.
template <std::string (*Map)(std::string_view)>
napi_value mapText(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(text, frame.string(0));
    return fromString(frame.env(), Map(text));
  });
}

std::string toNfc(std::string_view text) {
  std::u32string codePoints;
  for (std::size_t i = 0; i < text.size();) codePoints.push_back(utils::utf8::decode(text, i));
  std::string out;
  for (const char32_t c : utils::unicode::toNfc(codePoints)) utils::utf8::append(out, c);
  return out;
}

// The alphabetic code points of `text`, in order.
std::string keepAlphabetic(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = utils::utf8::decode(text, i);
    if (utils::unicode::isAlphabetic(c)) utils::utf8::append(out, c);
  }
  return out;
}

// useJsonDecoder(false) removes the JSON decoder, so that JSON values take the converter that
// works value by value; useJsonDecoder(true) compiles it again.
napi_value useJsonDecoder(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    bool use = false;
    const napi_status status = napi_get_value_bool(frame.env(), frame.arg(0), &use);
    if (status != napi_ok) return fail(status, "A boolean is expected");
    if (use) {
      installJsonDecoder(frame.env());
    } else {
      ThreadScratch::current().jsonDecoder.reset();
    }
    return undefinedValue(frame.env());
  });
}

napi_value initialize(napi_env env, napi_value exports) {
  registerModule(env, exports);
  const napi_property_descriptor hooks[] = {
      {"parseJson5", nullptr, parseJson5, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"json5Tapes", nullptr, json5Tapes, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"jsonSample", nullptr, jsonSample, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"failWithPendingException", nullptr, failWithPendingException, nullptr, nullptr, nullptr,
       napi_default, nullptr},
      {"failWithStatus", nullptr, failWithStatus, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"throwInside", nullptr, throwInside, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"replaceConstructor", nullptr, replaceConstructor, nullptr, nullptr, nullptr, napi_default,
       nullptr},
      {"useJsonDecoder", nullptr, useJsonDecoder, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"toLowerCase", nullptr, mapText<utils::unicode::toLowerCase>, nullptr, nullptr, nullptr,
       napi_default, nullptr},
      {"toUpperCase", nullptr, mapText<utils::unicode::toUpperCase>, nullptr, nullptr, nullptr,
       napi_default, nullptr},
      {"toNfc", nullptr, mapText<toNfc>, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"keepAlphabetic", nullptr, mapText<keepAlphabetic>, nullptr, nullptr, nullptr, napi_default,
       nullptr},
  };
  napi_define_properties(env, exports, sizeof hooks / sizeof hooks[0], hooks);
  return exports;
}

}  // namespace
}  // namespace quorvel::binding

NAPI_MODULE_INIT() {
  return quorvel::binding::initialize(env, exports);
}
