/*
 * Holds the constructor and prototype of each class per thread, indexed by class id, and a
 * thread-local flag that a Scope raises for its lifetime.
 */
#include "binding/objects/constructor_table.h"

#include "platform/per_thread.h"

namespace quorvel::binding {

namespace {

thread_local bool factoryFlag = false;

}  // namespace

ConstructorTable& ConstructorTable::current() {
  return platform::perThread<ConstructorTable>();
}

void ConstructorTable::set(const ClassInfo& info, StrongRef constructor) {
  const auto id = static_cast<std::size_t>(info.id);
  prototypes_[id].reset();
  constructors_[id] = std::move(constructor);
}

void ConstructorTable::clear() noexcept {
  for (auto* table : {&constructors_, &prototypes_}) {
    for (StrongRef& ref : *table) ref.reset();
  }
}

bool FactoryFlag::isSet() noexcept {
  return factoryFlag;
}
FactoryFlag::Scope::Scope() noexcept {
  factoryFlag = true;
}
FactoryFlag::Scope::~Scope() {
  // Scopes must not nest: the flag is cleared here, not restored to its earlier value.
  factoryFlag = false;
}

}  // namespace quorvel::binding
