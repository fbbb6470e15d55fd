/*
 * Keeps per-thread tables from native record addresses to their JavaScript objects and from
 * classes to constructor references, plus a flag raised for the length of a scope. Each current()
 * hands out the calling thread's own table, so the tables take no lock. insert and erase probe
 * from home() and let go of an old entry only after its slot is settled.
 */
#include "binding/thread_state.h"

namespace quorvel::binding {

namespace {

thread_local InstanceTable instanceTable;
thread_local ConstructorTable constructorTable;
thread_local bool factoryFlag = false;

}  // namespace

void releaseHolder(HolderCount* holders) noexcept {
  // fetch_sub gives the count before subtracting, so 1 means the last hold; acq_rel makes other
  // holders' writes visible before the delete.
  if (holders->fetch_sub(1, std::memory_order_acq_rel) == 1) delete holders;
}

InstanceTable& InstanceTable::current() {
  return instanceTable;
}

// Needs a non-empty table. The result depends on the table's size, so growing must place every
// record anew.
std::size_t InstanceTable::home(const void* record) const noexcept {
  // Records are at least 8-byte aligned; Fibonacci hashing spreads the remaining bits.
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record)) >> 3;
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 32) & (slots_.size() - 1);
}

const InstanceEntry* InstanceTable::find(const void* record) const {
  if (slots_.empty() || record == nullptr) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(record);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.record == record) return &slot.entry;
    if (slot.record == nullptr) return nullptr;
  }
}

void InstanceTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.record == nullptr) continue;
    std::size_t i = home(slot.record);
    while (slots_[i].record != nullptr) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

// `record` must not be null, as null marks an empty slot. With 64 slots the 48th entry still fits
// (192 > 192 is false), while the 49th doubles the table to 128.
void InstanceTable::insert(napi_env env, const void* record, const InstanceEntry& entry) {
  // At most three quarters full, so that probe runs stay short.
  if ((size_ + 1) * 4 > slots_.size() * 3) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home(record);
  for (; slots_[i].record != nullptr; i = (i + 1) & mask) {
    if (slots_[i].record == record) {
      const InstanceEntry old = slots_[i].entry;
      slots_[i].entry = entry;
      napi_delete_reference(env, old.objectRef);
      releaseHolder(old.holders);
      return;
    }
  }
  slots_[i] = Slot{record, entry};
  ++size_;
}

void InstanceTable::erase(napi_env env, const void* record) {
  if (slots_.empty() || record == nullptr) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home(record);
  while (slots_[i].record != record) {
    if (slots_[i].record == nullptr) return;
    i = (i + 1) & mask;
  }
  const InstanceEntry entry = slots_[i].entry;
  // Backward shift: pull each later slot of the run into the gap unless that would move it
  // before its home slot.
  for (std::size_t j = (i + 1) & mask; slots_[j].record != nullptr; j = (j + 1) & mask) {
    const std::size_t h = home(slots_[j].record);
    // Distances run around the ring: with 64 slots, gap 63 and an entry at 0 whose home is 63, 1
    // >= 1 moves it; with home 0, 0 >= 1 leaves it.
    if (((j - h) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{};
  --size_;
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
  // Clears rather than restores, so the end of a nested scope clears the flag for the outer one
  // too.
  factoryFlag = false;
}

}  // namespace quorvel::binding
