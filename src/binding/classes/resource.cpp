/*
 * Registers the methods through which JavaScript gets the resource roots of a product. Each record
 * holds the root's location and a handle on its product, which getUri and getProduct read later.
 * To list the roots, findAll goes from the product to its module for the build profile and folder,
 * derives candidate paths from them and wraps the resulting records together.
 */
#include "binding/classes/resource.h"

#include "binding/classes/uri.h"
#include "binding/objects/child_factories.h"
#include "binding/objects/class_registry.h"
#include "product/product.h"

namespace quorvel::binding {

namespace {

using utils::uri::Uri;

napi_value findAll(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(product, frame.parent<ProductRecord>(0));
    const ProductRecord& record = product.record();
    const ModuleRecord& module = record.module.record();
    const utils::json::JsonValue config =
        product::currentTargetConfig(module.parsedBuildProfile, record.name);
    const product::ProductDirectories candidates =
        resource::resourceRootCandidates(config, module.uri.fsPath(), record.name);
    std::vector<ResourceRecord> records;
    for (const std::string& path : candidates.paths) {
      // Each record needs a handle of its own, because the handle is moved away in either branch.
      QUORVEL_TRY(handle, product.share());
      if (candidates.isDefault) {
        // The default root is a root whether or not it exists.
        records.push_back({{Uri::file(path)}, std::move(handle)});
      } else if (auto root = makeChild<ResourceRecord>(std::move(handle), path,
                                                       resource::Resource::fromPath)) {
        // A configured candidate that yields no root is skipped without an error, so the array can
        // be empty.
        records.push_back(std::move(*root));
      }
    }
    return wrapAll(frame.env(), std::move(records));
  });
}

const ClassRegistry::ClassRegistration registration(
    kResourceClass,
    {
        // Any existing directory becomes a root of the product passed.
        staticMethod("create",
                     createChild<ResourceRecord, ProductRecord, resource::Resource::fromPath>),
        staticMethod("findAll", findAll),
        method("getProduct", getParentOf<ResourceRecord, &ResourceRecord::product>),
        method("getUri", getUriOf<ResourceRecord>),
    });

}  // namespace

}  // namespace quorvel::binding
