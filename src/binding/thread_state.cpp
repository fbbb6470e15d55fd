#include "binding/thread_state.h"

namespace quorvel::binding {

namespace {

thread_local InstanceTable instanceTable;
thread_local ConstructorTable constructorTable;
thread_local bool factoryFlag = false;

}  // namespace

void releaseHolder(HolderCount* holders) noexcept {
  if (holders->fetch_sub(1, std::memory_order_acq_rel) == 1) delete holders;
}

InstanceTable& InstanceTable::current() {
  return instanceTable;
}

const InstanceEntry* InstanceTable::find(const void* record) const {
  const auto it = entries_.find(record);
  return it == entries_.end() ? nullptr : &it->second;
}

void InstanceTable::insert(napi_env env, const void* record, const InstanceEntry& entry) {
  auto [it, inserted] = entries_.try_emplace(record, entry);
  if (!inserted) {
    InstanceEntry old = it->second;
    it->second = entry;
    napi_delete_reference(env, old.objectRef);
    releaseHolder(old.holders);
  }
}

void InstanceTable::erase(napi_env env, const void* record) {
  const auto it = entries_.find(record);
  if (it == entries_.end()) return;
  const InstanceEntry entry = it->second;
  entries_.erase(it);
  napi_delete_reference(env, entry.objectRef);
  releaseHolder(entry.holders);
}

ConstructorTable& ConstructorTable::current() {
  return constructorTable;
}

void ConstructorTable::clear(napi_env env) {
  for (napi_ref& ref : refs_) {
    if (ref != nullptr) napi_delete_reference(env, ref);
    ref = nullptr;
  }
}

bool FactoryFlag::isSet() noexcept {
  return factoryFlag;
}
FactoryFlag::Scope::Scope() noexcept {
  factoryFlag = true;
}
FactoryFlag::Scope::~Scope() {
  factoryFlag = false;
}

}  // namespace quorvel::binding
