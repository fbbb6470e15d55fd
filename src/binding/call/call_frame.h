// @brief Where every method call enters: the frame it runs in, which reads `this` and the
// arguments, runs the operation, and returns its value or throws its failure as a JavaScript
// error. No C++ exception leaves it.
//
// A record type names its class with `static constexpr const ClassInfo& kClass`.
#pragma once

#include <node_api.h>

#include <array>
#include <cstddef>
#include <new>
#include <string>
#include <utility>

#include "binding/call/failure.h"
#include "binding/conversions/values.h"
#include "binding/objects/class_info.h"
#include "binding/objects/parent_ref.h"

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
