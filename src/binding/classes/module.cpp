#include "binding/classes/module.h"

#include "binding/class_registry.h"
#include "binding/classes/build_profile_accessors.h"
#include "binding/classes/uri.h"

namespace quorvel::binding {

namespace {

std::optional<ModuleRecord> fromPath(ParentRef<ProjectRecord> project, std::string_view path) {
  auto module = module::Module::fromPath(path);
  if (!module) return std::nullopt;
  return ModuleRecord{std::move(*module), std::move(project)};
}

// Any directory with a module profile becomes a module of the project passed, listed or not.
napi_value create(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(project, frame.parent<ProjectRecord>(0));
    QUORVEL_TRY(path, frame.string(1));
    return wrapOrNull(frame.env(), fromPath(std::move(project), path));
  });
}

napi_value findAll(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(project, frame.parent<ProjectRecord>(0));
    const std::vector<std::string> paths =
        module::moduleSourcePaths(project.record().uri, project.record().parsedBuildProfile);
    std::vector<ModuleRecord> records;
    for (const std::string& path : paths) {
      QUORVEL_TRY(handle, project.share());
      if (auto record = fromPath(std::move(handle), path)) records.push_back(std::move(*record));
    }
    return wrapAll(frame.env(), std::move(records));
  });
}

napi_value getModuleName(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<ModuleRecord>());
    return fromString(frame.env(), self->name);
  });
}

napi_value reload(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(record, frame.record<ModuleRecord>(0));
    module::reload(*record);
    return undefinedValue(frame.env());
  });
}

const ClassRegistry::ClassRegistration registration(
    kModuleClass,
    {
        staticMethod("create", create),
        staticMethod("findAll", findAll),
        method("getBuildProfileContent", getBuildProfileContent<ModuleRecord>),
        method("getBuildProfileUri", getBuildProfileUri<ModuleRecord>),
        method("getModuleName", getModuleName),
        method("getParsedBuildProfile", getParsedBuildProfile<ModuleRecord>),
        method("getProject", getParentOf<ModuleRecord, &ModuleRecord::project>),
        method("getUri", getUriOf<ModuleRecord>),
        staticMethod("reload", reload),
    });

}  // namespace

}  // namespace quorvel::binding
