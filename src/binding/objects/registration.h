// @brief The module's load-time work: plain exports first, then every registered class.
#pragma once

#include <node_api.h>

namespace quorvel::binding {

napi_value registerModule(napi_env env, napi_value exports);

}  // namespace quorvel::binding
