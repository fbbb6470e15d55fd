/*
 * Runs the module's own JavaScript through Node-API and makes function objects from native
 * callbacks. Source text goes through runScript, then callScript calls the function it evaluates
 * to; compileFunction and privateFieldsBase both start from callScript. Failures travel back as a
 * Result, except in compileFunction, which gives an empty reference instead.
 */
#include "binding/js/scripts.h"

#include <string>

#include "binding/js/private_fields.js.h"

namespace quorvel::binding {

Result<napi_value> runScript(napi_env env, std::string_view source) {
  napi_value text = nullptr;
  napi_status status = napi_create_string_utf8(env, source.data(), source.size(), &text);
  if (status != napi_ok) return fail(status, "Failed to create napi String");
  napi_value result = nullptr;
  // This call both compiles and runs the text, so an exception thrown at its top level ends in the
  // failure below too.
  status = napi_run_script(env, text, &result);
  if (status != napi_ok) return fail(status, "Failed to compile the module's own script");
  return result;
}

StrongRef compileFunction(napi_env env, std::string_view source) {
  const Result<napi_value> function = callScript(env, source, {});
  napi_valuetype type = napi_undefined;
  // A failed Result has no value to read, so it is tested first.
  if (function && napi_typeof(env, function.value(), &type) == napi_ok && type == napi_function) {
    napi_status status = napi_ok;
    StrongRef ref = StrongRef::make(env, function.value(), status);
    if (ref) return ref;
  }
  // An exception left pending would make later Node-API calls in this environment fail, and the
  // empty reference tells the caller nothing of it.
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value ignored;
    napi_get_and_clear_last_exception(env, &ignored);
  }
  return {};
}

Result<napi_value> nativeFunction(napi_env env, NativeFunction function) {
  napi_value made = nullptr;
  const napi_status status =
      napi_create_function(env, function.name, NAPI_AUTO_LENGTH, function.callback, nullptr, &made);
  if (status != napi_ok) {
    return fail(status, std::string("Failed to create function `") + function.name + "`");
  }
  return made;
}

Result<napi_value> nativeFunctions(napi_env env, std::span<const NativeFunction> functions) {
  napi_value object = nullptr;
  napi_status status = napi_create_object(env, &object);
  if (status != napi_ok) return fail(status, "Failed to create napi Object");
  for (const NativeFunction& function : functions) {
    QUORVEL_TRY(made, nativeFunction(env, function));
    // With two entries of one name, the later function replaces the earlier.
    status = napi_set_named_property(env, object, function.name, made);
    if (status != napi_ok) {
      return fail(status, std::string("Failed to set property `") + function.name + "`");
    }
  }
  return object;
}

Result<napi_value> callScript(napi_env env, std::string_view source, std::span<napi_value> args) {
  QUORVEL_TRY(function, runScript(env, source));
  napi_value global = nullptr, result = nullptr;
  napi_status status = napi_get_global(env, &global);
  if (status == napi_ok) {
    // The global object becomes `this` for a sloppy-mode function. If `source` gave something
    // other than a function, this call refuses it and the failure below reports that.
    status = napi_call_function(env, global, function, args.size(), args.data(), &result);
  }
  if (status != napi_ok) return fail(status, "Failed to run the module's own script");
  return result;
}

Result<napi_value> privateFieldsBase(napi_env env) {
  return callScript(env, js::private_fields::kSource, {});
}

}  // namespace quorvel::binding
