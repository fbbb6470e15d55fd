#include "binding/conversions/external_strings.h"

#ifdef _WIN32
#include "platform/platform.h"
#endif

// The headers declare these only for Node-API 10. Where the loader binds a library's
// functions by name, a weak reference is null when the host has no such function; on
// Windows the import is bound when first called, so the executable is asked first.
#ifdef _WIN32
#define QUORVEL_HOST_OPTIONAL
#else
#define QUORVEL_HOST_OPTIONAL [[gnu::weak]]
#endif

extern "C" {
QUORVEL_HOST_OPTIONAL NAPI_EXTERN napi_status NAPI_CDECL node_api_create_external_string_latin1(
    napi_env env, char* str, size_t length, napi_finalize finalize_callback, void* finalize_hint,
    napi_value* result, bool* copied);
QUORVEL_HOST_OPTIONAL NAPI_EXTERN napi_status NAPI_CDECL node_api_create_external_string_utf16(
    napi_env env, char16_t* str, size_t length, napi_finalize finalize_callback,
    void* finalize_hint, napi_value* result, bool* copied);
}

namespace quorvel::binding {

bool hostMakesExternalStrings() noexcept {
#ifdef _WIN32
  static const bool makes = platform::executableExports("node_api_create_external_string_latin1") &&
                            platform::executableExports("node_api_create_external_string_utf16");
  return makes;
#else
  return &node_api_create_external_string_latin1 != nullptr &&
         &node_api_create_external_string_utf16 != nullptr;
#endif
}

napi_status createExternalString(napi_env env, char* chars, std::size_t length,
                                 napi_finalize finalize, void* hint, napi_value* result) {
  bool copied = false;
  return node_api_create_external_string_latin1(env, chars, length, finalize, hint, result,
                                                &copied);
}

napi_status createExternalString(napi_env env, char16_t* chars, std::size_t length,
                                 napi_finalize finalize, void* hint, napi_value* result) {
  bool copied = false;
  return node_api_create_external_string_utf16(env, chars, length, finalize, hint, result, &copied);
}

}  // namespace quorvel::binding
