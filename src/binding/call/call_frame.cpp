/*
 * Turns a Failure into a pending JavaScript exception, and a JavaScript value back into the C++
 * record it wraps. The frame's self and record lookups end in unwrapRecord, and a failure from
 * there travels back through invoke to throwFailure. The current thread's instance table decides
 * whether a wrapped pointer is accepted.
 */
#include "binding/call/call_frame.h"

#include "binding/objects/instance_table.h"

namespace quorvel::binding {

namespace {

// Builds the error recursively, one nested "cause" per linked failure. Returns nullptr when
// Node-API cannot create a part; a cause that cannot be built is dropped and the outer error kept.
napi_value errorValue(napi_env env, const Failure& failure) {
  napi_value code = nullptr, message = nullptr, error = nullptr;
  const std::string_view name = statusName(failure.status);
  if (napi_create_string_utf8(env, name.data(), name.size(), &code) != napi_ok ||
      napi_create_string_utf8(env, failure.message.data(), failure.message.size(), &message) !=
          napi_ok ||
      napi_create_error(env, code, message, &error) != napi_ok) {
    return nullptr;
  }
  if (failure.cause) {
    napi_value cause = errorValue(env, *failure.cause);
    if (cause != nullptr) napi_set_named_property(env, error, "cause", cause);
  }
  return error;
}

}  // namespace

void throwFailure(napi_env env, Failure failure) {
  // This status means the exception is already in the environment, so there is nothing to add.
  if (failure.status == napi_pending_exception) return;
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value exception;
    if (napi_get_and_clear_last_exception(env, &exception) == napi_ok) napi_throw(env, exception);
    return;
  }
  napi_value error = errorValue(env, failure);
  if (error != nullptr) {
    napi_throw(env, error);
  } else {
    // The copy into std::string supplies the terminating NUL that a string_view does not
    // guarantee.
    napi_throw_error(env, std::string(statusName(failure.status)).c_str(), failure.message.c_str());
  }
}

Result<void*> unwrapRecord(napi_env env, napi_value value, const ClassInfo& info,
                           const char* failurePrefix, const char* failureSuffix) {
  void* record = nullptr;
  // CallFrame::arg gives nullptr for an index past the arguments, which becomes an ordinary
  // failure here.
  napi_status status = value == nullptr ? napi_invalid_arg : napi_unwrap(env, value, &record);
  // Only records this thread wrapped are in the table, so nothing foreign is ever read.
  if (status == napi_ok) {
    const InstanceEntry* entry = InstanceTable::current().find(record);
    // Classes are compared by the address of their ClassInfo, so a record's entry must point to
    // the same object as its kClass.
    if (entry == nullptr || entry->info != &info) status = napi_invalid_arg;
  }
  if (status != napi_ok) {
    return fail(status, std::string(failurePrefix) + info.jsName + failureSuffix);
  }
  return record;
}

namespace {

constexpr const char* kWrongSelfPrefix = "Failed to unwrap exclusive reference of `";
constexpr const char* kWrongSelfSuffix = "` type from napi value";

}  // namespace

Result<void*> unwrapSelf(napi_env env, napi_value value, const ClassInfo& info) {
  return unwrapRecord(env, value, info, kWrongSelfPrefix, kWrongSelfSuffix);
}

utils::Unexpected<Failure> failWrongSelf(const ClassInfo& info) {
  return fail(napi_invalid_arg, std::string(kWrongSelfPrefix) + info.jsName + kWrongSelfSuffix);
}

}  // namespace quorvel::binding
