// @brief An application project: a directory whose "build-profile.json5" is a project
// profile, with that profile as last read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build_profile/build_profile.h"
#include "utils/fs/file_system.h"
#include "utils/json/json_document.h"
#include "utils/uri/uri.h"

namespace quorvel::project {

struct Project {
  utils::uri::Uri uri;
  utils::uri::Uri buildProfileUri;
  build_profile::ProfileText buildProfileContent;  // never null
  utils::json::JsonDocument parsedBuildProfile;    // always a project profile

  // `path` is read as Uri::file reads it, neither cleaned nor made absolute. Nothing when
  // its file-system path (links followed) is not a directory or holds no project profile.
  [[nodiscard]] static std::optional<Project> fromDirectory(std::string_view path);
};

// Replaces the profile text and value with the file's present ones when that is still a
// project profile; keeps the last good profile otherwise.
void reload(Project& project);

// The candidate project directories below the workspace folder `root` (walk order, as
// text with U+FFFD for bytes that are not UTF-8); each still has to pass fromDirectory.
[[nodiscard]] std::vector<std::string> findProjectDirectories(std::string_view root);

}  // namespace quorvel::project
