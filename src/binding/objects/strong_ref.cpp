/*
 * Creates, reads and deletes one napi reference held at a count of one, with a null `ref_` meaning
 * empty.
 */
#include "binding/objects/strong_ref.h"

namespace quorvel::binding {

StrongRef StrongRef::make(napi_env env, napi_value value, napi_status& status) noexcept {
  napi_ref ref = nullptr;
  status = napi_create_reference(env, value, 1, &ref);
  return status == napi_ok ? StrongRef(env, ref) : StrongRef();
}

void StrongRef::reset() noexcept {
  if (ref_ != nullptr) napi_delete_reference(env_, ref_);
  // Nulling both makes a second reset, such as the destructor's, do nothing.
  env_ = nullptr;
  ref_ = nullptr;
}

napi_status StrongRef::get(napi_env env, napi_value* value) const noexcept {
  if (ref_ == nullptr) return napi_invalid_arg;
  return napi_get_reference_value(env, ref_, value);
}

}  // namespace quorvel::binding
