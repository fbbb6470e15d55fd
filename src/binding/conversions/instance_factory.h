// @brief Many new objects of one class at once, for the arrays that findAll returns. Made one
// by one, each object costs a construct call into the runtime and back into the module, and
// each element an assignment through Node-API; a small function compiled once per environment
// makes them all with the class's prototype in one call, and the module then wraps each.
#pragma once

#include <node_api.h>

#include <cstddef>

#include "binding/call/failure.h"
#include "binding/objects/class_info.h"

namespace quorvel::binding {

// Compiles the factory for this environment into the thread's scratch (thread_scratch.h),
// replacing one an earlier load made. When it cannot be compiled, newInstances says so and
// callers make objects one by one.
void installInstanceFactory(napi_env env);

// A new array of `count` new objects of `prototype`, or nullptr in the result when no factory
// is installed.
Result<napi_value> newInstances(napi_env env, napi_value prototype, std::size_t count);

}  // namespace quorvel::binding
