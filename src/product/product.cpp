/*
 * Answers questions about a module's targets by scanning the "targets" array of a parsed profile
 * afresh on each call, with no index or state kept between calls. Names are compared through
 * targetName, so listing and lookup agree on what an element is called. The directory queries find
 * the product's element first and pass it to directoriesOf, which chooses between the configured
 * list and a path built from the product name.
 */
#include "product/product.h"

#include "utils/uri/path.h"

namespace quorvel::product {

using utils::json::JsonValue;
using utils::uri::cleanPath;
using utils::uri::joinPath;

std::string_view targetName(const JsonValue& element) {
  const JsonValue* name = element.find("name");
  return name == nullptr ? std::string_view() : name->text();
}

std::vector<std::string> targetNames(const JsonValue& moduleProfile) {
  std::vector<std::string> names;
  const JsonValue* targets = moduleProfile.find("targets");
  if (targets == nullptr || !targets->isArray()) return names;
  names.reserve(targets->asArray().size());
  // An unnamed element adds an empty string, so index i here stays index i in "targets".
  for (const JsonValue& element : targets->asArray()) names.emplace_back(targetName(element));
  return names;
}

const JsonValue* findTargetConfig(const JsonValue& moduleProfile, std::string_view name) {
  const JsonValue* targets = moduleProfile.find("targets");
  if (targets == nullptr || !targets->isArray()) return nullptr;
  for (const JsonValue& element : targets->asArray()) {
    // The first match wins when names repeat. An empty `name` matches the first element whose name
    // is missing or not a string.
    if (targetName(element) == name) return &element;
  }
  return nullptr;
}

JsonValue currentTargetConfig(const JsonValue& moduleProfile, std::string_view name) {
  const JsonValue* config = findTargetConfig(moduleProfile, name);
  return config == nullptr ? JsonValue() : *config;
}

std::string_view sourceSetName(std::string_view productName) {
  return productName == "default" ? std::string_view("main") : productName;
}

ProductDirectories directoriesOf(const JsonValue& config, std::string_view moduleDirectory,
                                 std::string_view productName, DirectoryKind kind) {
  ProductDirectories result;
  // Null is told apart from an empty object: null gives no paths with isDefault false, while `{}`
  // gives the default directory.
  if (config.isNull()) return result;
  const bool source = kind == DirectoryKind::Source;
  const JsonValue* section = config.find(source ? "source" : "resource");
  const JsonValue* list =
      section == nullptr ? nullptr : section->find(source ? "sourceRoots" : "directories");
  // An empty array counts as not configured, so it reaches the default below.
  if (list != nullptr && list->isArray() && !list->asArray().empty()) {
    for (const JsonValue& element : list->asArray()) {
      result.paths.push_back(cleanPath(joinPath(moduleDirectory, element.text())));
    }
    return result;
  }
  // For module `/w/entry` and product "default", this gives `/w/entry/src/main`, and resources add
  // `/resources`.
  std::string fallback = joinPath(joinPath(moduleDirectory, "src"), sourceSetName(productName));
  if (!source) fallback = joinPath(fallback, "resources");
  result.paths.push_back(std::move(fallback));
  result.isDefault = true;
  return result;
}

namespace {

std::vector<std::string> currentDirectories(const JsonValue& moduleProfile,
                                            std::string_view moduleDirectory,
                                            std::string_view productName, DirectoryKind kind) {
  const JsonValue* config = findTargetConfig(moduleProfile, productName);
  // A product without a target stops here, so it gets no directories instead of the default ones.
  if (config == nullptr) return {};
  return directoriesOf(*config, moduleDirectory, productName, kind).paths;
}

}  // namespace

std::vector<std::string> sourceDirectories(const JsonValue& moduleProfile,
                                           std::string_view moduleDirectory,
                                           std::string_view productName) {
  return currentDirectories(moduleProfile, moduleDirectory, productName, DirectoryKind::Source);
}

std::vector<std::string> resourceDirectories(const JsonValue& moduleProfile,
                                             std::string_view moduleDirectory,
                                             std::string_view productName) {
  return currentDirectories(moduleProfile, moduleDirectory, productName, DirectoryKind::Resource);
}

}  // namespace quorvel::product
