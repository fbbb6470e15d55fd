/*
 * Derives the element directory of a resource directory and hands it to JavaScript as an object
 * that keeps its parent. The static factory builds the record, and the two getters read back the
 * parent and the URI stored then.
 */
#include "binding/classes/element_directory.h"

#include "binding/classes/uri.h"
#include "binding/objects/class_registry.h"
#include "element_directory/element_directory.h"

namespace quorvel::binding {

namespace {

using utils::uri::Uri;

napi_value from(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(resourceDirectory, frame.parent<ResourceDirectoryRecord>(0));
    // The path is only computed here; whether it is an element directory is tested next, and a
    // failed test gives null, not an error.
    Uri uri = Uri::file(
        element_directory::elementDirectoryPath(resourceDirectory.record().uri.fsPathBytes()));
    if (!element_directory::isElementDirectory(uri.fsPathBytes())) return nullValue(frame.env());
    return wrap(frame.env(), ElementDirectoryRecord{std::move(uri), std::move(resourceDirectory)});
  });
}

const ClassRegistry::ClassRegistration registration(
    kElementDirectoryClass,
    {
        staticMethod("from", from),
        method("getResourceDirectory",
               getParentOf<ElementDirectoryRecord, &ElementDirectoryRecord::resourceDirectory>),
        method("getUri", getUriOf<ElementDirectoryRecord>),
    });

}  // namespace

}  // namespace quorvel::binding
