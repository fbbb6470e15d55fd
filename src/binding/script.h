// @brief JavaScript of the module's own, compiled at load in each environment. Some results
// are plain data that the engine builds far more cheaply from object literals than the module
// can one property call at a time; a small function of ours builds them from what the native
// side leaves in a typed array.
#pragma once

#include <node_api.h>

#include "binding/failure.h"

namespace quorvel::binding {

// Runs `source` as a classic script in the current context and gives its completion value.
Result<napi_value> runScript(napi_env env, const char* source);

// A strong reference to the function that `source` evaluates to, or nullptr when it cannot
// be compiled or is no function; any exception that left is cleared.
napi_ref compileFunction(napi_env env, const char* source);

}  // namespace quorvel::binding
