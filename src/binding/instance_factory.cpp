#include "binding/instance_factory.h"

#include <cstdint>

#include "binding/script.h"
#include "binding/thread_state.h"

namespace quorvel::binding {

namespace {

// The array comes from Array.from over an array-like without a prototype, which defines its
// elements: a setter or read-only element on Array.prototype or Object.prototype is never
// met. The intrinsics are taken when the factory is compiled.
constexpr const char* kFactorySource = R"js((function () {
  'use strict';
  const create = Object.create;
  const ArrayConstructor = Array;
  const arrayFrom = Function.prototype.call.bind(Array.from);
  return function instances(prototype, count) {
    return arrayFrom(ArrayConstructor, { __proto__: null, length: count }, () => create(prototype));
  };
})())js";

}  // namespace

void installInstanceFactory(napi_env env) {
  InstanceFactorySlot::current().clear(env);
  InstanceFactorySlot::current().set(compileFunction(env, kFactorySource));
}

void releaseInstanceFactory(napi_env env) {
  InstanceFactorySlot::current().clear(env);
}

Result<napi_value> newInstances(napi_env env, napi_value prototype, std::size_t count) {
  const napi_ref ref = InstanceFactorySlot::current().get();
  if (ref == nullptr) return nullptr;
  napi_value factory = nullptr;
  napi_status status = napi_get_reference_value(env, ref, &factory);
  if (status != napi_ok || factory == nullptr) return nullptr;
  napi_value args[2] = {prototype, nullptr};
  status = napi_create_uint32(env, static_cast<std::uint32_t>(count), &args[1]);
  napi_value receiver = nullptr;
  if (status == napi_ok) status = napi_get_undefined(env, &receiver);
  napi_value array = nullptr;
  if (status == napi_ok) status = napi_call_function(env, receiver, factory, 2, args, &array);
  if (status != napi_ok) return fail(status, "Failed to create napi Array");
  return array;
}

}  // namespace quorvel::binding
