// @brief The frame every method runs in: reads `this` and the arguments, runs the
// operation, and returns its value or throws its failure. Also the creation of JavaScript
// objects for new native records, and their finalizer.
//
// A record type names its class with `static constexpr const ClassInfo& kClass`.
#pragma once

#include <node_api.h>

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "binding/class_info.h"
#include "binding/constructor_table.h"
#include "binding/convert.h"
#include "binding/failure.h"
#include "binding/instance_factory.h"
#include "binding/instance_table.h"
#include "binding/parent_ref.h"

namespace quorvel::binding {

// Throws `failure` into `env`, unless an exception is already pending: that one wins.
void throwFailure(napi_env env, Failure failure);

// The record wrapped in `value` when it is one of class `info`; nullptr otherwise.
Result<void*> unwrapRecord(napi_env env, napi_value value, const ClassInfo& info,
                           const char* failurePrefix, const char* failureSuffix);

// The record wrapped in `value` when it is one of class `info`, taken as a method's `this`;
// the failure says the `this` is wrong otherwise.
Result<void*> unwrapSelf(napi_env env, napi_value value, const ClassInfo& info);
// What a method of class `info` says of a wrong `this`.
utils::Unexpected<Failure> failWrongSelf(const ClassInfo& info);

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

class CallFrame {
 public:
  CallFrame(napi_env env, napi_value self, napi_value* args, std::size_t argc, void* data) noexcept
      : env_(env), this_(self), args_(args), argc_(argc), data_(data) {}

  [[nodiscard]] napi_env env() const noexcept { return env_; }
  // What the function was made with (napi_create_function's data).
  [[nodiscard]] void* data() const noexcept { return data_; }
  [[nodiscard]] napi_value arg(std::size_t index) const noexcept {
    return index < argc_ ? args_[index] : nullptr;
  }

  template <typename Record>
  Result<Record*> self() const {
    QUORVEL_TRY(record, unwrapSelf(env_, this_, Record::kClass));
    return static_cast<Record*>(record);
  }
  template <typename Record>
  Result<Record*> record(std::size_t index) const {
    QUORVEL_TRY(record, unwrapRecord(env_, arg(index), Record::kClass, "Failed to recover `",
                                     "` type from napi value"));
    return static_cast<Record*>(record);
  }
  template <typename Record>
  Result<ParentRef<Record>> parent(std::size_t index) const {
    return ParentRef<Record>::fromArgument(env_, arg(index));
  }
  Result<std::string> string(std::size_t index) const { return toString(env_, arg(index)); }
  Result<std::string_view> text(std::size_t index, TextBuffer& buffer) const {
    return toText(env_, arg(index), buffer);
  }
  Result<std::uint32_t> uint32(std::size_t index) const { return toUint32(env_, arg(index)); }

 private:
  napi_env env_;
  napi_value this_;
  napi_value* args_;
  std::size_t argc_;
  void* data_;
};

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

// Runs one method: `body(frame)` gives the result or a failure. No C++ exception leaves here.
template <std::size_t Argc, typename Body>
napi_value invoke(napi_env env, napi_callback_info info, Body&& body) noexcept {
  try {
    std::array<napi_value, Argc == 0 ? 1 : Argc> args{};
    std::size_t argc = Argc;
    napi_value self = nullptr;
    void* data = nullptr;
    const napi_status status =
        napi_get_cb_info(env, info, &argc, Argc == 0 ? nullptr : args.data(), &self, &data);
    if (status != napi_ok) {
      throwFailure(env, Failure(status, "Failed to initialize napi function call."));
      return nullptr;
    }
    CallFrame frame(env, self, args.data(), Argc, data);
    Result<napi_value> result = body(frame);
    if (!result) {
      throwFailure(env, std::move(result).error());
      return nullptr;
    }
    return result.value();
  } catch (const std::bad_alloc&) {
    napi_throw_error(env, "GenericFailure", "Out of memory");
  } catch (...) {
    napi_throw_error(env, "GenericFailure", "Internal error");
  }
  return nullptr;
}

// A parent getter: the very object the record was made from.
template <typename Record, auto ParentMember>
napi_value getParentOf(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<Record>());
    return (self->*ParentMember).object();
  });
}

}  // namespace quorvel::binding
