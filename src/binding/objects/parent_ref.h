// @brief The counted handle a child record keeps to its parent's JavaScript object. While it
// lives the parent object is strong, so a chain of children keeps the whole path up to the
// workspace alive. Move-only: a further handle is taken with share(), which can fail.
#pragma once

#include <node_api.h>

#include "binding/call/failure.h"
#include "binding/objects/instance_table.h"

namespace quorvel::binding {

class ParentHandle {
 public:
  // An argument as a parent handle to a record of class `info`.
  static Result<ParentHandle> fromArgument(napi_env env, napi_value value, const ClassInfo& info);

  ParentHandle(ParentHandle&& other) noexcept;
  ParentHandle& operator=(ParentHandle&& other) noexcept;
  ParentHandle(const ParentHandle&) = delete;
  ParentHandle& operator=(const ParentHandle&) = delete;
  ~ParentHandle();

  [[nodiscard]] Result<ParentHandle> share() const;
  // The parent's JavaScript object: the very object the child was made from.
  [[nodiscard]] Result<napi_value> object() const;
  [[nodiscard]] void* record() const noexcept { return entry_->record; }

 private:
  explicit ParentHandle(InstanceEntry* entry) noexcept : entry_(entry) {}
  void release() noexcept;

  // The parent's entry, which holds everything a handle needs; one pointer, since every
  // child record carries a handle. Null once moved from.
  InstanceEntry* entry_;
};

template <typename Record>
class ParentRef {
 public:
  static Result<ParentRef> fromArgument(napi_env env, napi_value value) {
    QUORVEL_TRY(handle, ParentHandle::fromArgument(env, value, Record::kClass));
    return ParentRef(std::move(handle));
  }

  [[nodiscard]] Result<ParentRef> share() const {
    QUORVEL_TRY(handle, handle_.share());
    return ParentRef(std::move(handle));
  }
  [[nodiscard]] Result<napi_value> object() const { return handle_.object(); }
  [[nodiscard]] const Record& record() const noexcept {
    return *static_cast<const Record*>(handle_.record());
  }

 private:
  explicit ParentRef(ParentHandle handle) : handle_(std::move(handle)) {}
  ParentHandle handle_;
};

}  // namespace quorvel::binding
