/*
 * Gathers class and export definitions in two process-wide vectors. Constructing a registration
 * object appends one entry, and the public accessors give read-only references to the same
 * vectors. Entries keep the order of construction, and repeated names are not merged.
 */
#include "binding/objects/class_registry.h"

namespace quorvel::binding {

std::vector<ClassEntry>& ClassRegistry::mutableClasses() {
  // A local static is built on first use, so a static initialiser in another source file can
  // register before this file's own initialisers have run.
  static std::vector<ClassEntry> classes;
  return classes;
}

std::vector<ExportEntry>& ClassRegistry::mutableExports() {
  static std::vector<ExportEntry> exports;
  return exports;
}

const std::vector<ClassEntry>& ClassRegistry::classes() {
  return mutableClasses();
}
const std::vector<ExportEntry>& ClassRegistry::exports() {
  return mutableExports();
}

ClassRegistry::ClassRegistration::ClassRegistration(const ClassInfo& info,
                                                    std::initializer_list<Property> properties,
                                                    ClassScript script)
    : ClassRegistration(info, std::vector<Property>(properties), script) {}

ClassRegistry::ClassRegistration::ClassRegistration(const ClassInfo& info,
                                                    std::vector<Property> properties,
                                                    ClassScript script) {
  // Only the address of `info` is kept, so it must outlive the registry.
  mutableClasses().push_back({&info, std::move(properties), script});
}

ClassRegistry::ExportRegistration::ExportRegistration(const char* name,
                                                      Result<napi_value> (*create)(napi_env),
                                                      ExportVisibility visibility) {
  mutableExports().push_back({name, create, visibility == ExportVisibility::Listed});
}

}  // namespace quorvel::binding
