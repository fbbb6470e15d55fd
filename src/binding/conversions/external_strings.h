// @brief Strings that the engine makes of memory the add-on hands over instead of copying it
// (Node-API 10's external strings, which Node has from 20.4 on). The add-on is built for
// Node-API 8, so whether the host has them is asked at run time.
#pragma once

#include <node_api.h>

#include <cstddef>

namespace quorvel::binding {

// Whether the host makes external strings.
[[nodiscard]] bool hostMakesExternalStrings() noexcept;

// A string of the `length` Latin-1 bytes, or UTF-16 units, at `chars`, which from then on
// belong to the engine: it calls `finalize` with `hint` once it no longer needs them, which
// may be at once, when it copies them. Only where hostMakesExternalStrings().
napi_status createExternalString(napi_env env, char* chars, std::size_t length,
                                 napi_finalize finalize, void* hint, napi_value* result);
napi_status createExternalString(napi_env env, char16_t* chars, std::size_t length,
                                 napi_finalize finalize, void* hint, napi_value* result);

}  // namespace quorvel::binding
