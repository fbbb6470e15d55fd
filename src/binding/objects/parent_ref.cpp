/*
 * Turns a JavaScript argument into a counted hold on its parent's table entry, and gives that hold
 * back. Taking a hold raises two counts, first the object's napi reference and then the entry's
 * `holders`; release deals with them in the same order, because the last holder gives the entry
 * away. A move passes the hold on without touching either count.
 */
#include "binding/objects/parent_ref.h"

#include <cstdio>
#include <string>

namespace quorvel::binding {

namespace {

std::string addressText(const void* record) {
  // Room for the "0x", two hex digits per byte and the terminator: 2 + 16 + 1 = 19 with 8-byte
  // pointers.
  char buffer[2 + 2 * sizeof(void*) + 1];
  std::snprintf(buffer, sizeof buffer, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(record)));
  return buffer;
}

}  // namespace

Result<ParentHandle> ParentHandle::fromArgument(napi_env env, napi_value value,
                                                const ClassInfo& info) {
  const std::string unwrapFailed =
      std::string("Unwrap value [") + info.typePath + "] from class Reference failed";
  void* record = nullptr;
  const napi_status status = napi_unwrap(env, value, &record);
  if (status != napi_ok) return fail(status, unwrapFailed);
  // Classes are compared by ClassInfo address, so `info` must be the very object the record was
  // wrapped with.
  InstanceEntry* entry = InstanceTable::current().find(record);
  // The table knows every record this thread wrapped; anything else is not ours to read.
  if (entry != nullptr && entry->info != &info) return fail(napi_invalid_arg, unwrapFailed);
  if (entry == nullptr) {
    return fail(napi_invalid_arg, "Class for Type " + addressText(record) + " not found");
  }
  // The reference goes first: if it fails, `holders` is still unchanged and there is nothing to
  // undo.
  const napi_status refStatus = napi_reference_ref(env, entry->objectRef, nullptr);
  if (refStatus != napi_ok) return fail(refStatus, "Failed to ref napi reference");
  entry->holders.fetch_add(1, std::memory_order_relaxed);
  return ParentHandle(entry);
}

ParentHandle::ParentHandle(ParentHandle&& other) noexcept : entry_(other.entry_) {
  other.entry_ = nullptr;
}

ParentHandle& ParentHandle::operator=(ParentHandle&& other) noexcept {
  if (this != &other) {
    release();
    entry_ = other.entry_;
    other.entry_ = nullptr;
  }
  return *this;
}

ParentHandle::~ParentHandle() {
  release();
}

void ParentHandle::release() noexcept {
  if (entry_ == nullptr) return;
  // At one, the parent's finalizer has already run (environment teardown finalizes in any
  // order) and its reference is gone.
  if (entry_->holders.load(std::memory_order_acquire) > 1) {
    napi_reference_unref(entry_->env, entry_->objectRef, nullptr);
  }
  releaseHolder(entry_);
  entry_ = nullptr;
}

// Needs a handle that was not moved from, since `entry_` is read unchecked.
Result<ParentHandle> ParentHandle::share() const {
  const napi_status status = napi_reference_ref(entry_->env, entry_->objectRef, nullptr);
  if (status != napi_ok) return fail(status, "Failed to ref napi reference");
  entry_->holders.fetch_add(1, std::memory_order_relaxed);
  return ParentHandle(entry_);
}

Result<napi_value> ParentHandle::object() const {
  napi_value value = nullptr;
  const napi_status status = napi_get_reference_value(entry_->env, entry_->objectRef, &value);
  // The call can succeed with a null value once the object has been collected, so null counts as a
  // failure too.
  if (status != napi_ok || value == nullptr) {
    return fail(status == napi_ok ? napi_generic_failure : status, "Failed to get reference value");
  }
  return value;
}

}  // namespace quorvel::binding
