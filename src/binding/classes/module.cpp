/*
 * Exposes the modules of a project to JavaScript, each holding a reference to the project it was
 * made from. Modules come either from one path given to create or from the paths findAll derives
 * from the project's profile, and both routes build the record with module::Module::fromPath. The
 * accessors then answer from that record until the static reload updates it.
 */
#include "binding/classes/module.h"

#include "binding/classes/build_profile_accessors.h"
#include "binding/classes/uri.h"
#include "binding/objects/child_factories.h"
#include "binding/objects/class_registry.h"

namespace quorvel::binding {

namespace {

napi_value findAll(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    // An argument that gives no project ends the call here with that failure, before any path is
    // worked out.
    QUORVEL_TRY(project, frame.parent<ProjectRecord>(0));
    // The paths depend on the profile the project record holds now, so a reload of the project can
    // change what the next findAll returns.
    const std::vector<std::string> paths =
        module::moduleSourcePaths(project.record().uri, project.record().parsedBuildProfile);
    return wrapChildren<ModuleRecord, ProjectRecord, module::Module::fromPath>(frame.env(), project,
                                                                               paths);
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
    // The module is argument 0, not `this`, because reload is static. The record is updated in
    // place, so existing references to the module, including those its products hold, see the new
    // state.
    QUORVEL_TRY(record, frame.record<ModuleRecord>(0));
    module::reload(*record);
    return undefinedValue(frame.env());
  });
}

const ClassRegistry::ClassRegistration registration(
    kModuleClass,
    {
        // Any directory with a module profile becomes a module of the project passed, listed or
        // not.
        staticMethod("create", createChild<ModuleRecord, ProjectRecord, module::Module::fromPath>),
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
