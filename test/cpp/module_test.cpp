/*
 * Checks the way from a project's build profile to its modules: moduleSourcePaths turns the
 * profile's modules list into file URIs, Module::fromPath loads a module from such a URI or a
 * plain path, and reload reads its profile again. The small tests use literal profiles or write
 * them to a temporary directory. The last test runs the chain over workspaces in the test data and
 * compares the outcome with STATS.json.
 */
#include "module/module.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "product/product.h"
#include "project/project.h"
#include "temp_dir.h"
#include "utils/json/json5_reader.h"
#include "utils/uri/path.h"

namespace quorvel::module {
namespace {

using quorvel::testing::TempDir;
using utils::json::JsonDocument;
using utils::json::JsonValue;
using utils::uri::Uri;

JsonDocument parse(std::string_view text) {
  auto value = utils::json::parseJson5(text);
  // EXPECT does not stop the test, so a failed parse must still return something: the null
  // document.
  EXPECT_TRUE(value.hasValue()) << text;
  return value ? value.value() : JsonDocument();
}

// Each element yields one URI, in order and with duplicates kept. An element that has no string
// srcPath, or is no object at all, resolves to the project directory itself.
TEST(Module, SourcePathsResolveEachModulesElement) {
  const JsonDocument profile = parse(R"({app: {}, modules: [
      {srcPath: './entry'}, {srcPath: '../lib'}, {srcPath: 'entry/'}, {srcPath: 'entry/./x/..'},
      {srcPath: '/m/feature'}, {name: 'x'}, {srcPath: 5}, 'entry', 7, {srcPath: 'a b%'},
      {srcPath: '../../../..'}]})");
  // Paths are resolved before they are encoded: 'entry/./x/..' drops the dot and cancels x,
  // leaving /w/app/entry, while '../../../..' climbs past the root and stops there. In 'a b%' the
  // space becomes %20 and the percent sign %25.
  const std::vector<std::string> expected = {
      "file:///w/app/entry",    "file:///w/lib",     "file:///w/app/entry",
      "file:///w/app/entry",    "file:///m/feature", "file:///w/app",
      "file:///w/app",          "file:///w/app",     "file:///w/app",
      "file:///w/app/a%20b%25", "file:///",
  };
  EXPECT_EQ(moduleSourcePaths(Uri::file("/w/app"), profile), expected);
  EXPECT_TRUE(moduleSourcePaths(Uri::file("/w/app"), parse("{modules: {}}")).empty());
}

// What makes a directory a module is a targets array in its profile. The name is optional: when
// missing or not a string, it comes out empty and the module is still made.
TEST(Module, FromPathReadsTheProfileAndItsName) {
  TempDir tmp;
  tmp.write("named/build-profile.json5", R"({name: 'entry', targets: []})");
  tmp.write("numeric/build-profile.json5", R"({name: 5, targets: [{name: 'default'}]})");
  tmp.write("unnamed/build-profile.json5", R"({targets: []})");
  tmp.write("project/build-profile.json5", R"({name: 'p', app: {}, modules: []})");
  tmp.write("object/build-profile.json5", R"({name: 'o', targets: {}})");
  tmp.write("file", R"({targets: []})");
  struct Case {
    std::string path;
    bool made;
    const char* name;
  };
  const Case cases[] = {
      {tmp / "named", true, "entry"},  {"file://" + tmp / "named", true, "entry"},
      {tmp / "named/", true, "entry"}, {tmp / "numeric", true, ""},
      {tmp / "unnamed", true, ""},     {tmp / "project", false, ""},
      {tmp / "object", false, ""},     {tmp / "missing", false, ""},
      {tmp / "file", false, ""},
  };
  for (const Case& c : cases) {
    const auto made = Module::fromPath(c.path);
    ASSERT_EQ(made.has_value(), c.made) << c.path;
    if (made) {
      EXPECT_EQ(made->name, c.name) << c.path;
    }
  }
  const auto module = Module::fromPath("file://" + tmp / "named");
  EXPECT_EQ(module->uri.fsPath(), tmp / "named");
  EXPECT_EQ(module->buildProfileUri.fsPath(), tmp / "named/build-profile.json5");
}

TEST(Module, ReloadRefreshesTheProfileButNotTheName) {
  TempDir tmp;
  tmp.write("m/build-profile.json5", R"({name: 'old', targets: []})");
  auto module = Module::fromPath(tmp / "m");
  ASSERT_TRUE(module.has_value());
  // With targets an object, this profile no longer describes a module, so reload keeps the earlier
  // one, as the "old" below shows.
  tmp.write("m/build-profile.json5", R"({name: 'new', targets: {}})");
  reload(*module);
  EXPECT_EQ(module->parsedBuildProfile.find("name")->text(), "old");
  const std::string next = R"({name: 'new', targets: [1]})";
  tmp.write("m/build-profile.json5", next);
  reload(*module);
  EXPECT_EQ(std::string_view(*module->buildProfileContent), next);
  EXPECT_EQ(module->parsedBuildProfile.find("name")->text(), "new");
  // The name field is set on loading and outlives a reload, so it can differ from the name in the
  // parsed profile.
  EXPECT_EQ(module->name, "old");
}

TEST(Module, RealWorkspacesResolveTheirModules) {
  const std::string workspaces = testing::testData("workspaces");
  std::ifstream statsFile(testing::native(workspaces + "/STATS.json"));
  std::stringstream stats;
  stats << statsFile.rdbuf();
  const JsonDocument parsed = parse(stats.str());
  for (const char* name : {"call", "codelabs", "harmonydemo"}) {
    for (const JsonValue& entry : parsed.find(name)->find("projectList")->asArray()) {
      const std::string_view dir = entry.find("dir")->text();
      const std::string root = workspaces + "/" + name;
      // A dir of "." stands for the workspace root, used as it is so that no dot piece ends up in
      // projectDir.
      const std::string projectDir = dir == "." ? root : root + "/" + std::string(dir);
      const auto project = project::Project::fromDirectory(projectDir);
      ASSERT_TRUE(project.has_value()) << projectDir;

      std::vector<std::string> directories;
      std::vector<std::vector<std::string>> targets;
      for (const std::string& uri : moduleSourcePaths(project->uri, project->parsedBuildProfile)) {
        // Source paths that give no module are skipped, so both lists hold loaded modules only and
        // stay in step with each other.
        if (auto module = Module::fromPath(uri)) {
          directories.push_back(module->uri.fsPath());
          targets.push_back(product::targetNames(module->parsedBuildProfile));
        }
      }
      std::vector<std::string> expectedDirectories;
      std::vector<std::vector<std::string>> expectedTargets;
      for (const JsonValue& module : entry.find("modules")->asArray()) {
        // The srcPath is joined as written, so './entry' would leave a dot piece in the path;
        // cleaning brings it to the form that fsPath gives.
        expectedDirectories.push_back(utils::uri::cleanPath(
            utils::uri::joinPath(projectDir, module.find("srcPath")->text())));
        std::vector<std::string> names;
        for (const JsonValue& target : module.find("targets")->asArray()) {
          names.emplace_back(target.text());
        }
        expectedTargets.push_back(names);
      }
      EXPECT_EQ(directories, expectedDirectories) << projectDir;
      EXPECT_EQ(targets, expectedTargets) << projectDir;
    }
  }
}

}  // namespace
}  // namespace quorvel::module
