#include <node_api.h>

#include "binding/registration.h"

NAPI_MODULE_INIT() {
  return quorvel::binding::registerModule(env, exports);
}
