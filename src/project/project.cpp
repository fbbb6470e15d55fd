/*
 * Ties a project to its build profile: creation loads the profile, reload refreshes it in place,
 * and the search only proposes directories without loading any.
 */
#include "project/project.h"

#include "build_profile/build_profile.h"
#include "project/workspace_walk.h"
#include "utils/utf8.h"

namespace quorvel::project {

using build_profile::ProfileKind;
using utils::uri::Uri;

std::optional<Project> Project::fromDirectory(std::string_view path) {
  Uri uri = Uri::file(path);
  const std::string directory = uri.fsPath();
  // No test of the directory's type: the profile below it opens only where it is one.
  const std::string profilePath = build_profile::buildProfilePath(directory);
  std::optional<build_profile::BuildProfile> profile =
      build_profile::loadBuildProfile(profilePath, ProfileKind::Project);
  if (!profile) return std::nullopt;
  return Project{std::move(uri), Uri::file(profilePath), std::move(profile->text),
                 std::move(profile->parsed)};
}

void reload(Project& project) {
  // Text and parsed value are passed together because both must come from the same read of the
  // file.
  build_profile::reloadBuildProfile(project.uri.fsPath(), ProfileKind::Project,
                                    project.buildProfileContent, project.parsedBuildProfile);
}

std::vector<std::string> findProjectDirectories(std::string_view root) {
  std::vector<std::string> directories = walkWorkspace(root);
  for (std::string& directory : directories) {
    // Valid paths stay as they are. A rewritten one may no longer match the name on disk, and then
    // fromDirectory finds no project there.
    if (!utils::utf8::isValid(directory)) directory = utils::utf8::toTextLossy(directory);
  }
  return directories;
}

}  // namespace quorvel::project
