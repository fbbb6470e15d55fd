/*
 * Passes the environment and exports object to registerModule when Node.js loads the module.
 */
#include <node_api.h>

#include "binding/objects/registration.h"

NAPI_MODULE_INIT() {
  return quorvel::binding::registerModule(env, exports);
}
