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

}  // namespace quorvel::binding
