// @brief A module of a project: a directory whose "build-profile.json5" is a module profile,
// with its name and that profile as last read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build_profile/build_profile.h"
#include "utils/fs/file_system.h"
#include "utils/json/json_document.h"
#include "utils/uri/uri.h"

namespace quorvel::module {

struct Module {
  std::string name;  // the profile's top-level "name" when made; reload keeps it
  utils::uri::Uri uri;
  utils::uri::Uri buildProfileUri;
  build_profile::ProfileText buildProfileContent;  // never null
  utils::json::JsonDocument parsedBuildProfile;    // always a module profile

  // `path` is a file-system path or URL, read as Uri::file reads it. The directory itself
  // is not looked at: nothing only when no module profile can be read below it.
  [[nodiscard]] static std::optional<Module> fromPath(std::string_view path);
};

// Replaces the profile text and value with the file's present ones when that is still a
// module profile; keeps the last good profile otherwise. The name never changes.
void reload(Module& module);

// For each element of the project profile's "modules", in order: the file URI string of the
// project directory joined with the element's "srcPath" (empty text when absent or not a
// string) and cleaned. Each is meant for Module::fromPath.
[[nodiscard]] std::vector<std::string> moduleSourcePaths(
    const utils::uri::Uri& projectUri, const utils::json::JsonValue& projectProfile);

}  // namespace quorvel::module
