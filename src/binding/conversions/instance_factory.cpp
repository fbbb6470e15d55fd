/*
 * Keeps a compiled script function in the thread's scratch and calls it to make a whole array of
 * objects at once.
 */
#include "binding/conversions/instance_factory.h"

#include <cstdint>

#include "binding/conversions/thread_scratch.h"
#include "binding/js/instance_factory.js.h"
#include "binding/js/scripts.h"

namespace quorvel::binding {

void installInstanceFactory(napi_env env) {
  ThreadScratch::current().instanceFactory = compileFunction(env, js::instance_factory::kSource);
}

Result<napi_value> newInstances(napi_env env, napi_value prototype, std::size_t count) {
  const StrongRef& ref = ThreadScratch::current().instanceFactory;
  // A missing factory, here or after the lookup below, gives a null value and not a failure, so
  // callers can fall back; only a failed call is an error.
  if (!ref) return nullptr;
  napi_value factory = nullptr;
  napi_status status = ref.get(env, &factory);
  if (status != napi_ok || factory == nullptr) return nullptr;
  napi_value args[2] = {prototype, nullptr};
  // The count crosses as 32 bits, so it must stay below 2^32.
  status = napi_create_uint32(env, static_cast<std::uint32_t>(count), &args[1]);
  napi_value receiver = nullptr;
  if (status == napi_ok) status = napi_get_undefined(env, &receiver);
  napi_value array = nullptr;
  if (status == napi_ok) status = napi_call_function(env, receiver, factory, 2, args, &array);
  if (status != napi_ok) return fail(status, "Failed to create napi Array");
  return array;
}

}  // namespace quorvel::binding
