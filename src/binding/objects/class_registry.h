// @brief Process-wide lists of what the module defines at load time: each class with its
// property table, and the plain exports. Filled by static initialisers in the class files
// before the module is registered; only read afterwards.
#pragma once

#include <node_api.h>

#include <initializer_list>
#include <vector>

#include "binding/call/failure.h"
#include "binding/objects/class_info.h"

namespace quorvel::binding {

struct Property {
  const char* name;
  napi_callback callback;
  napi_property_attributes attributes;
  // Instead of `callback`: makes the function at load, in each environment.
  Result<napi_value> (*make)(napi_env env) = nullptr;
  // Instead of either: the function of this name in what the class's script made.
  bool fromScript = false;
};

// Non-writable, non-enumerable, non-configurable properties of the constructor.
inline constexpr Property staticMethod(const char* name, napi_callback callback) {
  return {name, callback, napi_static};
}
// The same, for a method that is a function the module makes itself (see js/scripts.h).
inline constexpr Property staticMethod(const char* name, Result<napi_value> (*make)(napi_env)) {
  return {name, nullptr, napi_static, make};
}
// Writable, enumerable, configurable properties of the prototype.
inline constexpr napi_property_attributes kMethodAttributes =
    static_cast<napi_property_attributes>(napi_writable | napi_enumerable | napi_configurable);
inline constexpr Property method(const char* name, napi_callback callback) {
  return {name, callback, kMethodAttributes};
}
// Static and prototype methods that are functions of the class's script (ClassEntry).
inline constexpr Property staticScriptMethod(const char* name) {
  return {name, nullptr, napi_static, nullptr, true};
}
inline constexpr Property scriptMethod(const char* name) {
  return {name, nullptr, kMethodAttributes, nullptr, true};
}

// Makes, once per environment, an object whose functions are a class's script methods:
// JavaScript of the module's own (see js/scripts.h) that shares state among them.
using ClassScript = Result<napi_value> (*)(napi_env env);

struct ClassEntry {
  const ClassInfo* info;
  std::vector<Property> properties;
  ClassScript script = nullptr;
};

struct ExportEntry {
  const char* name;
  Result<napi_value> (*create)(napi_env env);
  // False for what only the package's own tools use: it is filled in only for a load that
  // names it, so that the exports of every other load are the classes and plain exports alone.
  bool listed = true;
};

enum class ExportVisibility { Listed, ToolsOnly };

class ClassRegistry {
 public:
  static const std::vector<ClassEntry>& classes();
  static const std::vector<ExportEntry>& exports();

  // One object of this type per class file, at namespace scope.
  struct ClassRegistration {
    ClassRegistration(const ClassInfo& info, std::initializer_list<Property> properties,
                      ClassScript script = nullptr);
    ClassRegistration(const ClassInfo& info, std::vector<Property> properties,
                      ClassScript script = nullptr);
  };
  struct ExportRegistration {
    ExportRegistration(const char* name, Result<napi_value> (*create)(napi_env env),
                       ExportVisibility visibility = ExportVisibility::Listed);
  };

 private:
  static std::vector<ClassEntry>& mutableClasses();
  static std::vector<ExportEntry>& mutableExports();
};

}  // namespace quorvel::binding
