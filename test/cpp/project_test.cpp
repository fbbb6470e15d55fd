/*
 * Checks how projects are found, loaded and reloaded from build profiles on disk. The search runs
 * in two steps: `findProjectDirectories` proposes directories, and `Project::fromDirectory` keeps
 * those whose profile parses and has the shape of a project's. A loaded project holds its URIs,
 * the profile's text and the parsed form, and `reload` replaces the last two only when the new
 * file is a valid project profile. Most tests build their trees in a temporary directory, while
 * the last one compares against recorded results for real workspaces.
 */
#include "project/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "utils/json/json5_reader.h"
#include "utils/uri/path.h"

namespace quorvel::project {
namespace {

using quorvel::testing::TempDir;
namespace fs = std::filesystem;

// What sets the two apart is "app" together with "modules"; a module's profile has neither, so it
// parses but makes no project.
constexpr const char* kProjectProfile = R"({"app": {}, "modules": []})";
constexpr const char* kModuleProfile = R"({"targets": []})";

// What Project.findAll makes: the walk's candidates that hold a project profile.
std::vector<std::string> findProjects(const std::string& root) {
  std::vector<std::string> found;
  for (const std::string& directory : findProjectDirectories(root)) {
    // A candidate that yields no project is dropped without an error.
    if (auto project = Project::fromDirectory(directory)) found.push_back(project->uri.fsPath());
  }
  return found;
}

TEST(Project, FromDirectoryNeedsADirectoryWithAProjectProfile) {
  TempDir tmp;
  tmp.write("p/build-profile.json5", kProjectProfile);
  // Further keys, an unquoted key and a trailing comma do not matter as long as "app" and
  // "modules" are there.
  tmp.write("extra/build-profile.json5", R"({"app": {}, "modules": [], "targets": 1, x: [1,]})");
  tmp.write("module/build-profile.json5", kModuleProfile);
  tmp.write("invalid/build-profile.json5", "{app: {}, modules: [}");
  tmp.mkdir("empty");
  // A directory bearing the profile's file name, which must not be taken for a profile.
  tmp.mkdir("profile-dir/build-profile.json5");
  tmp.write("file", kProjectProfile);

  struct Case {
    std::string path;
    bool made;
  };
  const Case cases[] = {
      {tmp / "p", true},
      {tmp / "extra", true},
      {"file://" + tmp / "p", true},
      {tmp / "module", false},
      {tmp / "invalid", false},
      {tmp / "empty", false},
      {tmp / "missing", false},
      {tmp / "profile-dir", false},
      {tmp / "file", false},
      {tmp / "p/build-profile.json5", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Project::fromDirectory(c.path).has_value(), c.made) << c.path;
  }
  EXPECT_EQ(Project::fromDirectory("file://" + tmp / "p")->uri.fsPath(), tmp / "p");
}

TEST(Project, FromDirectoryFollowsALinkAndKeepsItsPath) {
  TempDir tmp;
  tmp.write("p/build-profile.json5", kProjectProfile);
  fs::create_directory_symlink(tmp.native("p"), tmp.native("link"));
  const auto linked = Project::fromDirectory(tmp / "link");
  ASSERT_TRUE(linked.has_value());
  // The project keeps the path it was asked for, not the link's target, and the profile's URI is
  // built on that same path.
  EXPECT_EQ(linked->uri.fsPath(), tmp / "link");
  EXPECT_EQ(linked->buildProfileUri.fsPath(), tmp / "link/build-profile.json5");
  EXPECT_EQ(*linked->buildProfileContent, kProjectProfile);
  EXPECT_EQ(linked->parsedBuildProfile, utils::json::parseJson5(kProjectProfile).value());
}

TEST(Project, FindingProjectsTakesOnlyProjectProfiles) {
  TempDir tmp;
  tmp.write("w/a/build-profile.json5", kProjectProfile);
  tmp.write("w/a/entry/build-profile.json5", kModuleProfile);
  tmp.write("w/a/nested/build-profile.json5", kProjectProfile);
  tmp.write("w/node_modules/p/build-profile.json5", kProjectProfile);
  tmp.write("w/b/Build-Profile.json5", kProjectProfile);
  // Of the five profiles two count: a project nested in another is found as well, but not a
  // module's profile, anything below "node_modules", or a file name that differs in case. The sets
  // make the order of the walk irrelevant.
  EXPECT_EQ((std::set<std::string>{tmp / "w/a", tmp / "w/a/nested"}), [&] {
    const auto found = findProjects(tmp / "w");
    return std::set<std::string>(found.begin(), found.end());
  }());
  // A workspace that is itself a profile file makes its directory the project.
  EXPECT_EQ(findProjects(tmp / "w/a/build-profile.json5"), std::vector<std::string>{tmp / "w/a"});
  EXPECT_TRUE(findProjects("").empty());
}

TEST(Project, CandidatesThatAreNotUtf8AreHandedOverAsText) {
  TempDir tmp;
  tmp.write("w/bad\xFF/build-profile.json5", kProjectProfile);
  EXPECT_TRUE(findProjects(tmp / "w").empty());
  // As text, the candidate names nothing.
  const auto candidates = findProjectDirectories(tmp / "w");
  // The byte 0xFF has become U+FFFD, three bytes in UTF-8, so the text no longer matches the
  // directory on disk and `fromDirectory` finds no profile there.
  EXPECT_NE(std::find(candidates.begin(), candidates.end(), tmp / "w/bad\xEF\xBF\xBD"),
            candidates.end());
}

TEST(Project, ReloadKeepsTheLastGoodProfile) {
  TempDir tmp;
  const std::string file = tmp.write("p/build-profile.json5", kProjectProfile);
  auto project = Project::fromDirectory(tmp / "p");
  ASSERT_TRUE(project.has_value());
  // Taken before any reload, because the project's identity must stay the same while its content
  // changes.
  const std::string uri = project->uri.toString();
  const std::string profileUri = project->buildProfileUri.toString();

  // This file is valid JSON5 but not a project's, so the reload has to turn it down as a whole;
  // the removed file after it must leave the old content in place too.
  tmp.write("p/build-profile.json5", kModuleProfile);
  reload(*project);
  EXPECT_EQ(*project->buildProfileContent, kProjectProfile);
  fs::remove(testing::native(file));
  reload(*project);
  EXPECT_EQ(*project->buildProfileContent, kProjectProfile);

  const std::string next = R"({"app": {"x": 1}, "modules": [{}]})";
  tmp.write("p/build-profile.json5", next);
  reload(*project);
  // Text and parsed form must change together, or the project would describe two different
  // profiles.
  EXPECT_EQ(std::string_view(*project->buildProfileContent), next);
  EXPECT_EQ(project->parsedBuildProfile, utils::json::parseJson5(next).value());
  EXPECT_EQ(project->uri.toString(), uri);
  EXPECT_EQ(project->buildProfileUri.toString(), profileUri);
}

TEST(Project, RealWorkspacesYieldTheirProjects) {
  // Cleaned: a ".." component begins with "." and would exclude the whole workspace.
  const std::string workspaces = utils::uri::cleanPath(testing::testData("workspaces"));
  std::ifstream statsFile(testing::native(workspaces + "/STATS.json"));
  std::stringstream stats;
  stats << statsFile.rdbuf();
  const auto parsed = utils::json::parseJson5(stats.str());
  ASSERT_TRUE(parsed.hasValue());
  for (const char* name : {"call", "codelabs", "harmonydemo"}) {
    const std::string root = workspaces + "/" + name;
    std::set<std::string> expected;
    // Each workspace has its own entry, whose "dir" values are relative to its root; "." stands
    // for the root itself and must not be appended, since the found paths are compared as text.
    for (const auto& entry : parsed.value().find(name)->find("projectList")->asArray()) {
      const std::string_view dir = entry.find("dir")->text();
      expected.insert(dir == "." ? root : root + "/" + std::string(dir));
    }
    const std::vector<std::string> found = findProjects(root);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected) << name;
    // The set hides repeats, so the size is compared as well to catch a project that was found
    // twice.
    EXPECT_EQ(found.size(), expected.size()) << name;
  }
}

}  // namespace
}  // namespace quorvel::project
