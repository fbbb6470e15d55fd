#include "binding/classes/project.h"

#include "binding/class_registry.h"
#include "binding/classes/build_profile_accessors.h"
#include "binding/classes/uri.h"

namespace quorvel::binding {

namespace {

std::optional<ProjectRecord> fromDirectory(ParentRef<ProjectDetectorRecord> detector,
                                           std::string_view path) {
  auto project = project::Project::fromDirectory(path);
  if (!project) return std::nullopt;
  return ProjectRecord{std::move(*project), std::move(detector)};
}

// Any project directory becomes a project of the detector passed, inside its folder or not.
napi_value create(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(detector, frame.parent<ProjectDetectorRecord>(0));
    QUORVEL_TRY(path, frame.string(1));
    return wrapOrNull(frame.env(), fromDirectory(std::move(detector), path));
  });
}

napi_value findAll(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(detector, frame.parent<ProjectDetectorRecord>(0));
    // The whole walk is done before the first profile is read.
    const std::vector<std::string> directories =
        project::findProjectDirectories(detector.record().workspaceFolder.fsPath());
    std::vector<ProjectRecord> records;
    for (const std::string& directory : directories) {
      QUORVEL_TRY(handle, detector.share());
      if (auto record = fromDirectory(std::move(handle), directory)) {
        records.push_back(std::move(*record));
      }
    }
    return wrapAll(frame.env(), std::move(records));
  });
}

napi_value reload(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(record, frame.record<ProjectRecord>(0));
    project::reload(*record);
    return undefinedValue(frame.env());
  });
}

const ClassRegistry::ClassRegistration registration(
    kProjectClass,
    {
        staticMethod("create", create),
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
