// @brief The owner of one strong napi_ref: move-only, and it deletes the reference when it
// ends or is reset. The environment that made the reference must still be there then, so
// owners held by the per-thread tables are reset by the environment's cleanup hook
// (registration.cpp) before the environment goes.
#pragma once

#include <node_api.h>

#include <utility>

namespace quorvel::binding {

class StrongRef {
 public:
  StrongRef() noexcept = default;
  // Takes over `ref`, a reference of `env` with a count of one, or nullptr.
  StrongRef(napi_env env, napi_ref ref) noexcept : env_(env), ref_(ref) {}
  // A new reference to `value`; empty, with the runtime's status in `status`, when it refuses.
  [[nodiscard]] static StrongRef make(napi_env env, napi_value value, napi_status& status) noexcept;

  StrongRef(StrongRef&& other) noexcept
      : env_(std::exchange(other.env_, nullptr)), ref_(std::exchange(other.ref_, nullptr)) {}
  StrongRef& operator=(StrongRef&& other) noexcept {
    if (this != &other) {
      reset();
      env_ = std::exchange(other.env_, nullptr);
      ref_ = std::exchange(other.ref_, nullptr);
    }
    return *this;
  }
  StrongRef(const StrongRef&) = delete;
  StrongRef& operator=(const StrongRef&) = delete;
  ~StrongRef() { reset(); }

  // Deletes the reference, if any.
  void reset() noexcept;
  [[nodiscard]] explicit operator bool() const noexcept { return ref_ != nullptr; }
  // The value referred to, in `value`, read in `env` (the environment that made it);
  // napi_invalid_arg when empty.
  [[nodiscard]] napi_status get(napi_env env, napi_value* value) const noexcept;

 private:
  napi_env env_ = nullptr;
  napi_ref ref_ = nullptr;
};

}  // namespace quorvel::binding
