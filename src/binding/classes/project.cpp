/*
 * Makes project objects for a project detector, either from one directory given to create or from
 * a search of the detector's workspace folder by findAll. Both routes build the record with
 * project::Project::fromDirectory and tie it to the detector. Later reads of the profile are
 * served from the record, which the static reload brings up to date.
 */
#include "binding/classes/project.h"

#include "binding/classes/build_profile_accessors.h"
#include "binding/classes/uri.h"
#include "binding/objects/child_factories.h"
#include "binding/objects/class_registry.h"

namespace quorvel::binding {

namespace {

napi_value findAll(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(detector, frame.parent<ProjectDetectorRecord>(0));
    // The whole walk is done before the first profile is read.
    const std::vector<std::string> directories =
        project::findProjectDirectories(detector.record().workspaceFolder.fsPath());
    // The detector is passed on without a move, since each project made from the list needs a
    // reference to the same parent.
    return wrapChildren<ProjectRecord, ProjectDetectorRecord, project::Project::fromDirectory>(
        frame.env(), detector, directories);
  });
}

napi_value reload(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    // The project comes as argument 0, since reload is static, and a value that gives no project
    // record fails here before anything is changed.
    QUORVEL_TRY(record, frame.record<ProjectRecord>(0));
    // The record is changed in place, so modules already made from this project reach the new
    // state through their parent reference.
    project::reload(*record);
    return undefinedValue(frame.env());
  });
}

const ClassRegistry::ClassRegistration registration(
    kProjectClass,
    {
        // Any project directory becomes a project of the detector passed, inside its folder or not.
        staticMethod(
            "create",
            createChild<ProjectRecord, ProjectDetectorRecord, project::Project::fromDirectory>),
        staticMethod("findAll", findAll),
        method("getBuildProfileContent", getBuildProfileContent<ProjectRecord>),
        method("getBuildProfileUri", getBuildProfileUri<ProjectRecord>),
        method("getParsedBuildProfile", getParsedBuildProfile<ProjectRecord>),
        method("getProjectDetector", getParentOf<ProjectRecord, &ProjectRecord::projectDetector>),
        method("getUri", getUriOf<ProjectRecord>),
        staticMethod("reload", reload),
    });

}  // namespace

}  // namespace quorvel::binding
