/*
 * Returns the exports object it was given, adding nothing to it.
 */
#include "binding/registration.h"

namespace quorvel::binding {

napi_value registerModule(napi_env, napi_value exports) { return exports; }

}  // namespace quorvel::binding
