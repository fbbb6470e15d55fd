// @brief JavaScript of the module's own, compiled at load in each environment. Some results
// are plain data that the engine builds far more cheaply from object literals than the module
// can one property call at a time; a small function of ours builds them from what the native
// side leaves in a typed array. The scripts are the files of src/binding/js, which the build
// embeds as `js::NAME::kSource`; each evaluates to a function that takes its native half.
#pragma once

#include <node_api.h>

#include <span>
#include <string_view>

#include "binding/call/failure.h"
#include "binding/objects/strong_ref.h"

namespace quorvel::binding {

// Runs `source` as a classic script in the current context and gives its completion value.
Result<napi_value> runScript(napi_env env, std::string_view source);

// The function that the function `source` evaluates to gives when called with nothing, or
// nothing when it cannot be compiled or gives no function; any exception that left is
// cleared.
StrongRef compileFunction(napi_env env, std::string_view source);

struct NativeFunction {
  const char* name;
  napi_callback callback;
};

// A new function of the module's, named `name`.
Result<napi_value> nativeFunction(napi_env env, NativeFunction function);

// A new object whose members are new functions of the module's, by name: the native halves
// that a script of the module's is handed.
Result<napi_value> nativeFunctions(napi_env env, std::span<const NativeFunction> functions);

// Calls the function that `source` evaluates to with `args` and gives its result.
Result<napi_value> callScript(napi_env env, std::string_view source, std::span<napi_value> args);

// The base class of private_fields.js, for a script whose class keeps private fields on
// objects made from a prototype.
Result<napi_value> privateFieldsBase(napi_env env);

}  // namespace quorvel::binding
