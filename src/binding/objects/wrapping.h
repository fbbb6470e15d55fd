// @brief Where the objects of the classes are made: the JavaScript object for a new native
// record, wrapped and entered in the thread's instance table, one at a time or many at once,
// and the finalizer that gives the record back.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "binding/call/failure.h"
#include "binding/conversions/instance_factory.h"
#include "binding/conversions/values.h"
#include "binding/objects/class_info.h"
#include "binding/objects/constructor_table.h"
#include "binding/objects/instance_table.h"

namespace quorvel::binding {

// Constructs an object with `constructor`, as only the module may (the factory flag set).
napi_status constructInstance(napi_env env, napi_value constructor, napi_value* object);
// Creates the JavaScript object of class `info` and wraps `record` into it; on failure the
// caller still owns the record.
Result<napi_value> wrapRecord(napi_env env, const ClassInfo& info, void* record,
                              napi_finalize finalize);

// The prototype that construction gives objects of class `info`, or nullptr when objects
// must be constructed (the table holds no prototype for the class's constructor).
napi_value prototypeOf(napi_env env, const ClassInfo& info);
// Wraps `record` into the new `object` of class `info` and enters it in the instance table;
// on failure the caller still owns the record.
Outcome attachRecord(napi_env env, const ClassInfo& info, napi_value object, void* record,
                     napi_finalize finalize);

template <typename Record>
void finalizeRecord(napi_env env, void* data, void*) {
  delete static_cast<Record*>(data);
  InstanceTable::current().erase(env, data);
}

// The JavaScript object for a new record of its class.
template <typename Record>
Result<napi_value> wrap(napi_env env, Record&& record) {
  auto owned = std::make_unique<std::decay_t<Record>>(std::forward<Record>(record));
  QUORVEL_TRY(object, wrapRecord(env, std::decay_t<Record>::kClass, owned.get(),
                                 &finalizeRecord<std::decay_t<Record>>));
  owned.release();
  return object;
}

// Wraps `record` into `object`, a new object of the record's class made by the module.
template <typename Record>
Outcome attach(napi_env env, napi_value object, Record&& record) {
  using Owned = std::decay_t<Record>;
  auto owned = std::make_unique<Owned>(std::forward<Record>(record));
  QUORVEL_CHECK(attachRecord(env, Owned::kClass, object, owned.get(), &finalizeRecord<Owned>));
  owned.release();
  return done();
}

// The JavaScript object for a new record, made by the module's own script as `object` from
// the class's prototype (see prototypeOf); when the class has no prototype in the table,
// `object` is dropped and one is constructed.
template <typename Record>
Result<napi_value> wrapInto(napi_env env, napi_value object, Record&& record) {
  // A prototype is held only beside its constructor; without one, construction also reports
  // a class missing from the table.
  if (prototypeOf(env, std::decay_t<Record>::kClass) == nullptr) {
    return wrap(env, std::forward<Record>(record));
  }
  QUORVEL_CHECK(attach(env, object, std::forward<Record>(record)));
  return object;
}

template <typename Record>
Result<napi_value> wrapOrNull(napi_env env, std::optional<Record>&& record) {
  if (!record) return nullValue(env);
  return wrap(env, std::move(*record));
}

// An array of new objects, one per record, in order. Beyond a few records the objects come
// all at once from the environment's instance factory and are wrapped one after another.
template <typename Record>
Result<napi_value> wrapAll(napi_env env, std::vector<Record>&& records) {
  constexpr std::size_t kMadeOneByOne = 4;
  const napi_value prototype =
      records.size() > kMadeOneByOne ? prototypeOf(env, Record::kClass) : nullptr;
  if (prototype != nullptr) {
    QUORVEL_TRY(array, newInstances(env, prototype, records.size()));
    if (array != nullptr) {
      for (std::size_t i = 0; i < records.size(); ++i) {
        QUORVEL_TRY(object, elementOf(env, array, i));
        QUORVEL_CHECK(attach(env, object, std::move(records[i])));
      }
      return array;
    }
  }
  return fromArray(env, records, [env](Record& record) { return wrap(env, std::move(record)); });
}

}  // namespace quorvel::binding
