// @brief The per-thread state of the binding layer: the constructor of each class, the
// table of wrapped records, the JSON decoder, and the flag that lets only the module construct
// instances. Each JavaScript environment runs on its own thread, so environments never share them.
#pragma once

#include <node_api.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "binding/class_info.h"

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

class ConstructorTable {
 public:
  static ConstructorTable& current();

  [[nodiscard]] napi_ref find(const ClassInfo& info) const {
    return refs_[static_cast<std::size_t>(info.id)];
  }
  // Makes `ref` the constructor of `info`, deleting the reference it replaces and the
  // prototype taken from that constructor: a prototype is held only beside the constructor
  // whose objects have it, so objects of a class without one are constructed.
  void set(napi_env env, const ClassInfo& info, napi_ref ref);
  // The prototype that construction gives the class's objects, or nullptr.
  [[nodiscard]] napi_ref findPrototype(const ClassInfo& info) const {
    return prototypes_[static_cast<std::size_t>(info.id)];
  }
  void setPrototype(const ClassInfo& info, napi_ref ref) {
    prototypes_[static_cast<std::size_t>(info.id)] = ref;
  }
  // Deletes every constructor and prototype reference: the environment that owns them is
  // going away.
  void clear(napi_env env);

 private:
  std::array<napi_ref, kClassCount> refs_{};
  std::array<napi_ref, kClassCount> prototypes_{};
};

// The object shapes the decoder holds templates for (see json_decoder.cpp): each signature
// with its number as the decoder knows it, and the bytes of all signatures.
struct JsonShapeRegistry {
  std::unordered_map<std::string, std::int32_t> shapes;
  std::size_t signatureBytes = 0;
};

// The decoder function of json_decoder.h, held by a strong reference, and the shapes it
// holds templates for.
class JsonDecoderSlot {
 public:
  static JsonDecoderSlot& current();

  [[nodiscard]] napi_ref get() const noexcept { return ref_; }
  void set(napi_ref ref) noexcept { ref_ = ref; }
  [[nodiscard]] JsonShapeRegistry& shapes() noexcept { return shapes_; }
  // Deletes the reference, if any, and forgets the shapes: the environment that owns the
  // decoder is going away, or a new decoder replaces it.
  void clear(napi_env env);

 private:
  napi_ref ref_ = nullptr;
  JsonShapeRegistry shapes_;
};

// The function of instance_factory.h, held by a strong reference.
class InstanceFactorySlot {
 public:
  static InstanceFactorySlot& current();

  [[nodiscard]] napi_ref get() const noexcept { return ref_; }
  void set(napi_ref ref) noexcept { ref_ = ref; }
  // Deletes the reference, if any: the environment that owns the function is going away, or
  // a new one replaces it.
  void clear(napi_env env);

 private:
  napi_ref ref_ = nullptr;
};

// Set only while the module itself calls napi_new_instance.
class FactoryFlag {
 public:
  [[nodiscard]] static bool isSet() noexcept;

  class Scope {
   public:
    Scope() noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };
};

}  // namespace quorvel::binding
