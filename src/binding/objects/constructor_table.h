// @brief The constructor of each class on this thread, the prototype its objects get, and the
// flag that lets only the module construct them. Each JavaScript environment runs on its own
// thread, so environments never share them.
#pragma once

#include <node_api.h>

#include <array>
#include <cstddef>
#include <utility>

#include "binding/objects/class_info.h"
#include "binding/objects/strong_ref.h"

namespace quorvel::binding {

class ConstructorTable {
 public:
  static ConstructorTable& current();

  // The class's constructor; empty before the class is registered.
  [[nodiscard]] const StrongRef& find(const ClassInfo& info) const {
    return constructors_[static_cast<std::size_t>(info.id)];
  }
  // Makes `constructor` the class's, dropping the one it replaces and the prototype taken
  // from that one: a prototype is held only beside the constructor whose objects have it, so
  // objects of a class without one are constructed.
  void set(const ClassInfo& info, StrongRef constructor);
  // The prototype that construction gives the class's objects; empty when there is none.
  [[nodiscard]] const StrongRef& findPrototype(const ClassInfo& info) const {
    return prototypes_[static_cast<std::size_t>(info.id)];
  }
  void setPrototype(const ClassInfo& info, StrongRef prototype) {
    prototypes_[static_cast<std::size_t>(info.id)] = std::move(prototype);
  }
  // Drops every constructor and prototype: the environment that owns them is going away.
  void clear() noexcept;

 private:
  std::array<StrongRef, kClassCount> constructors_;
  std::array<StrongRef, kClassCount> prototypes_;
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
