/*
 * Registers the methods that give JavaScript the directories of a resource root. A single path
 * becomes a record or null in create, while findAll lists the root and wraps all its records at
 * once. Both put a handle on the parent resource into the record, which getResource reads later.
 */
#include "binding/classes/resource_directory.h"

#include "binding/classes/uri.h"
#include "binding/objects/class_registry.h"
#include "resource_directory/resource_directory.h"
#include "utils/fs/file_system.h"

namespace quorvel::binding {

namespace {

using utils::uri::Uri;

napi_value create(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(resource, frame.parent<ResourceRecord>(0));
    QUORVEL_TRY(path, frame.string(1));
    // The checks below read this Uri and not the argument, so they test the same value the record
    // keeps.
    Uri uri = Uri::file(path);
    // Links are followed here, unlike in a listing; the name is the URL's last segment.
    if (!utils::fs::isDirectory(uri.fsPathBytes()) ||
        !resource_directory::isResourceDirectoryName(Uri::basename(uri))) {
      return nullValue(frame.env());
    }
    return wrap(frame.env(), ResourceDirectoryRecord{std::move(uri), std::move(resource)});
  });
}

napi_value findAll(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(resource, frame.parent<ResourceRecord>(0));
    const std::string root = resource.record().uri.fsPath();
    std::vector<ResourceDirectoryRecord> records;
    for (const std::string& path : resource_directory::listResourceDirectories(root)) {
      // Shared once per directory, since the handle is moved into the record.
      QUORVEL_TRY(handle, resource.share());
      records.push_back({Uri::file(path), std::move(handle)});
    }
    return wrapAll(frame.env(), std::move(records));
  });
}

// The qualifiers are worked out from the stored path on every call; the record keeps no copy of
// them.
napi_value getQualifiers(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<ResourceDirectoryRecord>());
    return fromJson(frame.env(), resource_directory::qualifiersOf(self->uri.fsPathBytes()));
  });
}

const ClassRegistry::ClassRegistration registration(
    kResourceDirectoryClass,
    {
        staticMethod("create", create),
        staticMethod("findAll", findAll),
        method("getQualifiers", getQualifiers),
        method("getResource",
               getParentOf<ResourceDirectoryRecord, &ResourceDirectoryRecord::resource>),
        method("getUri", getUriOf<ResourceDirectoryRecord>),
    });

}  // namespace

}  // namespace quorvel::binding
