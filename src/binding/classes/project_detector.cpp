/*
 * Creates the root of the object chain: a detector has no parent and holds just the workspace
 * folder as a URI. Projects take it as their parent, and Project.findAll starts its search from
 * this folder.
 */
#include "binding/classes/project_detector.h"

#include "binding/classes/uri.h"
#include "binding/objects/class_registry.h"

namespace quorvel::binding {

namespace {

// No check is made: the folder need not exist, be a directory or be a file URL.
napi_value create(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    // The argument must convert to a string, or the call fails here.
    QUORVEL_TRY(text, frame.string(0));
    // The text is parsed as a URI, unlike the paths that other classes turn into one with
    // Uri::file.
    return wrap(frame.env(), ProjectDetectorRecord{utils::uri::Uri::parse(text)});
  });
}

napi_value getWorkspaceFolder(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<ProjectDetectorRecord>());
    // Gives back the parsed URI as an object, not the text passed to create.
    return wrapUri(frame.env(), self->workspaceFolder);
  });
}

const ClassRegistry::ClassRegistration registration(kProjectDetectorClass,
                                                    {
                                                        staticMethod("create", create),
                                                        method("getWorkspaceFolder",
                                                               getWorkspaceFolder),
                                                    });

}  // namespace

}  // namespace quorvel::binding
