/*
 * Turns script text into a JavaScript value and, where the source must give a function, into a
 * reference that outlives the current handle scope. compileFunction builds on runScript and
 * reduces each failure to nullptr, so no status or message reaches its caller.
 */
#include "binding/script.h"

namespace quorvel::binding {

Result<napi_value> runScript(napi_env env, const char* source) {
  napi_value text = nullptr;
  napi_status status = napi_create_string_utf8(env, source, NAPI_AUTO_LENGTH, &text);
  if (status != napi_ok) return fail(status, "Failed to create napi String");
  napi_value result = nullptr;
  status = napi_run_script(env, text, &result);
  if (status != napi_ok) return fail(status, "Failed to compile the module's own script");
  return result;
}

napi_ref compileFunction(napi_env env, const char* source) {
  const Result<napi_value> function = runScript(env, source);
  napi_valuetype type = napi_undefined;
  napi_ref ref = nullptr;
  if (function && napi_typeof(env, function.value(), &type) == napi_ok && type == napi_function &&
      napi_create_reference(env, function.value(), 1, &ref) == napi_ok) {
    return ref;
  }
  bool pending = false;
  // Left pending, the exception would surface in JavaScript once control returns there.
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value ignored;
    napi_get_and_clear_last_exception(env, &ignored);
  }
  return nullptr;
}

}  // namespace quorvel::binding
