// A second add-on over the same binding layer. Beside the module's own exports it offers
// entry points that reach what no public method can: JSON values no file produces, failures
// with causes or pending exceptions, and a damaged constructor table.
#include <node_api.h>

#include <cstdint>
#include <limits>
#include <string>

#include "binding/class_registry.h"
#include "binding/frame.h"
#include "binding/registration.h"
#include "utils/json/json5_reader.h"

namespace quorvel::binding {
namespace {

using utils::json::JsonMember;
using utils::json::JsonValue;

napi_value parseJson5(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(text, frame.string(0));
    auto parsed = utils::json::parseJson5(text);
    if (!parsed) {
      const auto& error = parsed.error();
      return fail(napi_generic_failure, std::to_string(error.line) + ":" +
                                            std::to_string(error.column) + ": " + error.message);
    }
    return fromJson(frame.env(), parsed.value());
  });
}

napi_value jsonSample(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    std::vector<JsonMember> members;
    members.emplace_back("b", JsonValue::signedInteger(1));
    members.emplace_back("a", JsonValue::signedInteger(2));
    members.emplace_back("uint64Max",
                         JsonValue::unsignedInteger(std::numeric_limits<std::uint64_t>::max()));
    members.emplace_back("int64Max",
                         JsonValue::unsignedInteger(static_cast<std::uint64_t>(INT64_MAX)));
    members.emplace_back("int64Min", JsonValue::signedInteger(INT64_MIN));
    members.emplace_back("double", JsonValue::number(0.5));
    members.emplace_back("null", JsonValue::null());
    members.emplace_back("list",
                         JsonValue::array({JsonValue::boolean(true), JsonValue::string("x")}));
    members.emplace_back("b", JsonValue::signedInteger(3));
    return fromJson(frame.env(), JsonValue::object(std::move(members)));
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
    napi_ref ref = nullptr;
    if (type == napi_function) {
      const napi_status status = napi_create_reference(frame.env(), frame.arg(1), 1, &ref);
      if (status != napi_ok) return fail(status, "Failed to create reference");
    }
    // The replaced reference is deleted, so that a leak check sees only the module's own.
    if (napi_ref old = ConstructorTable::current().find(*cls); old != nullptr) {
      napi_delete_reference(frame.env(), old);
    }
    ConstructorTable::current().set(*cls, ref);
    return undefinedValue(frame.env());
  });
}

napi_value initialize(napi_env env, napi_value exports) {
  registerModule(env, exports);
  const napi_property_descriptor hooks[] = {
      {"parseJson5", nullptr, parseJson5, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"jsonSample", nullptr, jsonSample, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"failWithPendingException", nullptr, failWithPendingException, nullptr, nullptr, nullptr,
       napi_default, nullptr},
      {"failWithStatus", nullptr, failWithStatus, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"replaceConstructor", nullptr, replaceConstructor, nullptr, nullptr, nullptr, napi_default,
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
