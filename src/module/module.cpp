/*
 * Makes module records from directories and lists where a project's modules lie. fromPath succeeds
 * only when a module profile loads, and reload refreshes just the profile text and value, finding
 * the file again through the directory kept in `uri`.
 */
#include "module/module.h"

#include "build_profile/build_profile.h"
#include "utils/uri/path.h"

namespace quorvel::module {

using build_profile::ProfileKind;
using utils::json::JsonValue;
using utils::uri::Uri;

std::optional<Module> Module::fromPath(std::string_view path) {
  Uri uri = Uri::file(path);
  const std::string profilePath = build_profile::buildProfilePath(uri.fsPath());
  std::optional<build_profile::BuildProfile> profile =
      build_profile::loadBuildProfile(profilePath, ProfileKind::Module);
  if (!profile) return std::nullopt;
  const JsonValue* name = profile->parsed.find("name");
  // Braced initializers run left to right, so the name is copied out of the parsed profile before
  // that profile is moved; a missing name becomes an empty string.
  return Module{name == nullptr ? std::string() : std::string(name->text()), std::move(uri),
                Uri::file(profilePath), std::move(profile->text), std::move(profile->parsed)};
}

void reload(Module& module) {
  build_profile::reloadBuildProfile(module.uri.fsPath(), ProfileKind::Module,
                                    module.buildProfileContent, module.parsedBuildProfile);
}

std::vector<std::string> moduleSourcePaths(const Uri& projectUri, const JsonValue& projectProfile) {
  std::vector<std::string> paths;
  const JsonValue* modules = projectProfile.find("modules");
  // A missing or non-array "modules" gives an empty list.
  if (modules == nullptr || !modules->isArray()) return paths;
  const std::string projectDirectory = projectUri.fsPath();
  for (const JsonValue& element : modules->asArray()) {
    const JsonValue* srcPath = element.find("srcPath");
    // An element without "srcPath" still adds a path, so the result keeps one entry per element.
    const std::string_view relative = srcPath == nullptr ? std::string_view() : srcPath->text();
    const std::string path =
        utils::uri::cleanPath(utils::uri::joinPath(projectDirectory, relative));
    paths.push_back(Uri::file(path).toString());
  }
  return paths;
}

}  // namespace quorvel::module
