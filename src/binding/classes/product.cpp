/*
 * Presents the targets in a module's build profile as product objects. A product stores just its
 * name and a reference to the module, and uses the name as a key into the module's current profile
 * whenever its configuration or directories are asked for. Reloading the module therefore changes
 * the answers of products that already exist, though not their names or number.
 */
#include "binding/classes/product.h"

#include "binding/classes/uri.h"
#include "binding/objects/class_registry.h"
#include "product/product.h"

namespace quorvel::binding {

namespace {

using utils::uri::Uri;

// One product per "targets" element, whatever its type; equal names give equal products.
napi_value findAll(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(module, frame.parent<ModuleRecord>(0));
    std::vector<ProductRecord> records;
    for (std::string& name : product::targetNames(module.record().parsedBuildProfile)) {
      // Each record owns its parent handle, so a module with three targets needs three shares. A
      // share that fails ends the whole call, and no partial list is returned.
      QUORVEL_TRY(handle, module.share());
      records.push_back({std::move(name), std::move(handle)});
    }
    return wrapAll(frame.env(), std::move(records));
  });
}

napi_value getName(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<ProductRecord>());
    return fromString(frame.env(), self->name);
  });
}

// The lookup goes by name alone, so two targets both named "default" give two products with the
// same answer here.
napi_value getCurrentTargetConfig(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<ProductRecord>());
    // The pointer is used within this call and not stored, as the profile belongs to the module
    // record and can change on reload.
    const utils::json::JsonValue* config =
        product::findTargetConfig(self->module.record().parsedBuildProfile, self->name);
    // The name was taken when the product was found, so a later profile may no longer have a
    // target for it; the answer is then null, not an error.
    if (config == nullptr) return nullValue(frame.env());
    return fromJson(frame.env(), *config);
  });
}

// The path function is a template argument, so each instantiation is a plain function with the
// napi_callback signature and needs no callback data to know which directories to list.
template <std::vector<std::string> (*Directories)(const utils::json::JsonValue&, std::string_view,
                                                  std::string_view)>
napi_value directories(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<ProductRecord>());
    // The module's profile as it is now: a reload of the module shows here.
    const ModuleRecord& module = self->module.record();
    // One URI per path, in the order Directories gives them; no check is made here that a
    // directory exists.
    std::vector<Uri> uris;
    for (const std::string& path :
         Directories(module.parsedBuildProfile, module.uri.fsPath(), self->name)) {
      uris.push_back(Uri::file(path));
    }
    return wrapUris(frame.env(), std::move(uris));
  });
}

const ClassRegistry::ClassRegistration registration(
    kProductClass, {
                       staticMethod("findAll", findAll),
                       method("getCurrentTargetConfig", getCurrentTargetConfig),
                       method("getModule", getParentOf<ProductRecord, &ProductRecord::module>),
                       method("getName", getName),
                       method("getResourceDirectories", directories<product::resourceDirectories>),
                       method("getSourceDirectories", directories<product::sourceDirectories>),
                   });

}  // namespace

}  // namespace quorvel::binding
