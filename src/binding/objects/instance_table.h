// @brief The table of the records this thread wrapped: each record's class, its object's
// reference and the count of its holders, found by the record's address. Every unwrap checks
// a record against it, so nothing a thread did not wrap is ever read as a record. Each
// JavaScript environment runs on its own thread, so environments never share it.
#pragma once

#include <node_api.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "binding/objects/class_info.h"

namespace quorvel::binding {

using HolderCount = std::atomic<std::uint32_t>;

// What the thread knows of one wrapped record, and what every parent handle made from it
// points to. `holders` counts the table's own hold plus every live parent handle; whoever
// takes it to zero gives the entry back. So an entry can outlive its record: environment
// teardown runs finalizers in any order, and a child may let go of its parent after the
// parent's finalizer has run.
struct InstanceEntry {
  HolderCount holders;
  napi_env env;
  napi_ref objectRef;  // weak (count 0) plus one per live parent handle
  void* record;
  const ClassInfo* info;  // the class of the record: the test on every unwrap
};

// Gives up one hold on `entry`; the last one returns it to the thread's pool.
void releaseHolder(InstanceEntry* entry) noexcept;

class InstanceTable {
 public:
  static InstanceTable& current();

  [[nodiscard]] InstanceEntry* find(const void* record) const;
  // Enters `record` with a new entry held once by the table. Replaces an entry left at the
  // same address: its reference is deleted and the table's hold on it released.
  void insert(napi_env env, void* record, napi_ref objectRef, const ClassInfo& info);
  // Removes the entry of a finalized record, deleting its reference and releasing its hold.
  void erase(napi_env env, const void* record);

 private:
  // Open addressing with linear probing: one flat array of slots, found by a multiplicative
  // hash of the address, instead of one allocated node per record. A null record marks an
  // empty slot; erasing shifts later slots of the same run back, so no tombstones. The key
  // is kept beside the entry pointer so that probing never leaves the array.
  struct Slot {
    const void* record = nullptr;
    InstanceEntry* entry = nullptr;
  };

  [[nodiscard]] std::size_t home(const void* record) const noexcept;
  void grow();

  std::vector<Slot> slots_;  // empty, or a power-of-two size
  std::size_t size_ = 0;
};

}  // namespace quorvel::binding
