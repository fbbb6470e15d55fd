#include "binding/objects/instance_table.h"

#include <memory>
#include <new>

#include "platform/per_thread.h"
#include "utils/sanitizer.h"

namespace quorvel::binding {

namespace {

// The entries of one thread, carved out of blocks. One heap allocation per wrapped record
// only to hold a count would cost a whole allocator chunk each; here an entry costs its own
// size. Everything happens on the thread that owns the pool, finalizers included, so there
// is no lock. The blocks go when the last entry is given back, or with the thread.
class EntryPool {
 public:
  EntryPool() = default;
  EntryPool(const EntryPool&) = delete;
  EntryPool& operator=(const EntryPool&) = delete;
  ~EntryPool() = default;

  InstanceEntry* take(napi_env env, napi_ref objectRef, void* record, const ClassInfo& info) {
    Cell* cell = free_;
    if (cell != nullptr) {
      QUORVEL_UNPOISON(cell, sizeof(Cell));
      free_ = cell->next;
    } else {
      if (blocks_.empty() || used_ == kBlockCells) {
        blocks_.push_back(std::make_unique<Cell[]>(kBlockCells));
        used_ = 0;
      }
      cell = &blocks_.back()[used_++];
    }
    ++live_;
    return ::new (cell->storage) InstanceEntry{{1}, env, objectRef, record, &info};
  }

  void give(InstanceEntry* entry) noexcept {
    entry->~InstanceEntry();
    if (--live_ == 0) {
      // Nothing is held any more: hand the blocks back rather than keep the peak.
      blocks_.clear();
      free_ = nullptr;
      used_ = 0;
      return;
    }
    Cell* cell = reinterpret_cast<Cell*>(entry);
    cell->next = free_;
    free_ = cell;
    // A stale pointer to a given-back entry is a fault the sanitizer should see.
    QUORVEL_POISON(cell, sizeof(Cell));
  }

 private:
  union Cell {
    Cell* next;
    alignas(InstanceEntry) unsigned char storage[sizeof(InstanceEntry)];
  };
  static constexpr std::size_t kBlockCells = 1024;

  std::vector<std::unique_ptr<Cell[]>> blocks_;
  std::size_t used_ = 0;  // cells handed out so far from the last block
  Cell* free_ = nullptr;
  std::size_t live_ = 0;
};

}  // namespace

void releaseHolder(InstanceEntry* entry) noexcept {
  if (entry->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    platform::perThread<EntryPool>().give(entry);
  }
}

InstanceTable& InstanceTable::current() {
  return platform::perThread<InstanceTable>();
}

std::size_t InstanceTable::home(const void* record) const noexcept {
  // Records are at least 8-byte aligned; Fibonacci hashing spreads the remaining bits.
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record)) >> 3;
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 32) & (slots_.size() - 1);
}

InstanceEntry* InstanceTable::find(const void* record) const {
  if (slots_.empty() || record == nullptr) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(record);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.record == record) return slot.entry;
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

void InstanceTable::insert(napi_env env, void* record, napi_ref objectRef, const ClassInfo& info) {
  // At most three quarters full, so that probe runs stay short.
  if ((size_ + 1) * 4 > slots_.size() * 3) grow();
  InstanceEntry* entry = platform::perThread<EntryPool>().take(env, objectRef, record, info);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home(record);
  for (; slots_[i].record != nullptr; i = (i + 1) & mask) {
    if (slots_[i].record == record) {
      InstanceEntry* old = slots_[i].entry;
      slots_[i].entry = entry;
      napi_delete_reference(env, old->objectRef);
      releaseHolder(old);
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
  InstanceEntry* entry = slots_[i].entry;
  // Backward shift: pull each later slot of the run into the gap unless that would move it
  // before its home slot.
  for (std::size_t j = (i + 1) & mask; slots_[j].record != nullptr; j = (j + 1) & mask) {
    const std::size_t h = home(slots_[j].record);
    if (((j - h) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{};
  --size_;
  napi_delete_reference(env, entry->objectRef);
  releaseHolder(entry);
}

}  // namespace quorvel::binding
