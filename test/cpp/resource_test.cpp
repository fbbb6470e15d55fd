/*
 * Checks how a resource directory is opened from a path or file URI, and which root directories a
 * product's configuration leads to. Opening looks at the file system, so those tests work in a
 * temporary directory. The candidate roots are computed from the parsed configuration, the module
 * path and the product name, and the paths in that test need not exist.
 */
#include "resource/resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "utils/json/json5_reader.h"

namespace quorvel::resource {
namespace {

using quorvel::testing::TempDir;
using utils::json::JsonDocument;
using utils::json::JsonValue;

// A failed EXPECT does not end the test, so an empty document stands in for the value that could
// not be parsed.
JsonDocument parse(std::string_view text) {
  auto value = utils::json::parseJson5(text);
  EXPECT_TRUE(value.hasValue()) << text;
  return value ? value.value() : JsonDocument();
}

TEST(Resource, FromPathNeedsAnExistingDirectory) {
  TempDir tmp;
  tmp.mkdir("res");
  tmp.write("file", "x");
  struct Case {
    std::string path;
    bool made;
    std::string fsPath;
  };
  const Case cases[] = {
      {tmp / "file", false, ""},
      {tmp / "missing", false, ""},
      // Used as given, not cleaned.
      {tmp / "res/../res", true, tmp / "res/../res"},
  // Relative text is not a path to Uri::file; its fallback names the root, which on Windows
  // has no drive and names nothing.
#ifdef _WIN32
      {"res", false, ""},
#else
      {"res", true, "/"},
#endif
  };
  for (const Case& c : cases) {
    const auto made = Resource::fromPath(c.path);
    ASSERT_EQ(made.has_value(), c.made) << c.path;
    // Both sides may be empty here, as the ASSERT above just proves that they agree.
    if (made) {
      EXPECT_EQ(made->uri.fsPath(), c.fsPath) << c.path;
    }
  }
  // The slash binds tighter than the plus, so the scheme is put before the finished path.
  EXPECT_EQ(Resource::fromPath("file://" + tmp / "res")->uri.fsPath(), tmp / "res");
}

TEST(Resource, FromPathFollowsALinkAndKeepsItsPath) {
  TempDir tmp;
  tmp.mkdir("res");
  std::filesystem::create_directory_symlink(tmp.native("res"), tmp.native("link"));
  // The check for a directory looks through the link, while the URI keeps the link's own path.
  const auto linked = Resource::fromPath(tmp / "link");
  ASSERT_TRUE(linked.has_value());
  EXPECT_EQ(linked->uri.fsPath(), tmp / "link");
}

TEST(Resource, CandidatesAreTheDefaultRootOrTheConfiguredOnes) {
  struct Case {
    const char* config;
    const char* name;
    std::vector<std::string> paths;
    bool isDefault;
  };
  // An empty directories list counts as none configured, so 'phone' falls back to its default
  // root. Configured entries are resolved against /w/m: '../common/resources' becomes
  // /w/common/resources, '/data/res' stays as it is, and the number 5, not being text, yields /w/m
  // itself. A null configuration gives no paths and is not marked as default.
  const Case cases[] = {
      {"{name: 'default'}", "default", {"/w/m/src/main/resources"}, true},
      {"{name: 'Default'}", "Default", {"/w/m/src/Default/resources"}, true},
      {"{name: 'phone', resource: {directories: []}}", "phone", {"/w/m/src/phone/resources"}, true},
      {"{resource: {directories: ['./src/main/resources', '../common/resources', 5, '/data/res']}}",
       "",
       {"/w/m/src/main/resources", "/w/common/resources", "/w/m", "/data/res"},
       false},
      {"null", "", {}, false},
  };
  for (const Case& c : cases) {
    const product::ProductDirectories candidates =
        resourceRootCandidates(parse(c.config), "/w/m", c.name);
    EXPECT_EQ(candidates.paths, c.paths) << c.config;
    EXPECT_EQ(candidates.isDefault, c.isDefault) << c.config;
  }
}

}  // namespace
}  // namespace quorvel::resource
