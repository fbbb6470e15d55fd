/*
 * Makes the JavaScript object for a native record in three steps: fetch the class's constructor
 * from this thread's table, call it under the factory flag, then wrap the record and enter it in
 * the instance table. attachRecord does the last step alone, for an object that already exists.
 * The first step that fails ends the work and its status is passed back.
 */
#include "binding/objects/wrapping.h"

#include <string>

namespace quorvel::binding {

napi_value prototypeOf(napi_env env, const ClassInfo& info) {
  napi_value prototype = nullptr;
  // An empty reference answers napi_invalid_arg, so a class without a stored prototype also ends
  // up here.
  if (ConstructorTable::current().findPrototype(info).get(env, &prototype) != napi_ok)
    return nullptr;
  return prototype;
}

Outcome attachRecord(napi_env env, const ClassInfo& info, napi_value object, void* record,
                     napi_finalize finalize) {
  napi_ref objectRef = nullptr;
  const napi_status status = napi_wrap(env, object, record, finalize, nullptr, &objectRef);
  if (status != napi_ok) {
    return fail(status,
                std::string("Failed to wrap native object of class `") + info.typePath + "`");
  }
  // Comes after the wrap, which yields the weak reference that the entry keeps and parent handles
  // later count up.
  InstanceTable::current().insert(env, record, objectRef, info);
  return done();
}

namespace {

// The constructor of class `info` from the thread's table.
Result<napi_value> constructorOf(napi_env env, const ClassInfo& info) {
  const StrongRef& constructorRef = ConstructorTable::current().find(info);
  if (!constructorRef) {
    return fail(napi_invalid_arg, std::string("Failed to get constructor of class `") +
                                      info.jsName + "` in `ToNapiValue`");
  }
  napi_value constructor = nullptr;
  const napi_status status = constructorRef.get(env, &constructor);
  if (status != napi_ok || constructor == nullptr) {
    return fail(
        status == napi_ok ? napi_generic_failure : status,
        std::string("Failed to get constructor reference of class `") + info.typePath + "`");
  }
  return constructor;
}

}  // namespace

napi_status constructInstance(napi_env env, napi_value constructor, napi_value* object) {
  // Lives until napi_new_instance has returned; with the flag down, the class's constructor
  // throws.
  const FactoryFlag::Scope factory;
  return napi_new_instance(env, constructor, 0, nullptr, object);
}

Result<napi_value> wrapRecord(napi_env env, const ClassInfo& info, void* record,
                              napi_finalize finalize) {
  QUORVEL_TRY(constructor, constructorOf(env, info));
  napi_value object = nullptr;
  const napi_status status = constructInstance(env, constructor, &object);
  if (status != napi_ok) {
    return fail(status, std::string("Failed to construct class `") + info.typePath + "`");
  }
  // On failure the new object is dropped without a record, and the caller keeps `record`.
  QUORVEL_CHECK(attachRecord(env, info, object, record, finalize));
  return object;
}

}  // namespace quorvel::binding
