/*
 * Checks how a build profile is located, loaded and reloaded, using real files in a temporary
 * directory. A directory gives the path, the path gives an optional profile that holds both the
 * raw text and the parsed JSON5, and the requested kind decides whether the parsed value is
 * acceptable. Loading reports failure as an empty optional, while reloading works on a text and a
 * document the caller already holds and leaves both alone on failure.
 */
#include "build_profile/build_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_dir.h"
#include "utils/json/json5_reader.h"

namespace quorvel::build_profile {
namespace {

using quorvel::testing::TempDir;
using utils::json::JsonDocument;

// A separator is added only when the directory does not end in one already, so the root gives one
// slash and not two.
TEST(BuildProfile, PathIsTheDirectoryJoinedWithTheFileName) {
  EXPECT_EQ(buildProfilePath("/w/a"), "/w/a/build-profile.json5");
  EXPECT_EQ(buildProfilePath("/w/a/"), "/w/a/build-profile.json5");
  EXPECT_EQ(buildProfilePath("/"), "/build-profile.json5");
}

// A project needs an app object and a modules array, a module needs a targets array, and one file
// can be both. The number cases carry a valid targets array, so only the number can refuse them:
// 9223372036854775808 is 2^63, one past the largest signed 64-bit value, and 1e400 is beyond the
// range of a double.
TEST(BuildProfile, KindTestsAndReaderRulesDecideWhatLoads) {
  struct Case {
    const char* text;
    bool project;
    bool module;
  };
  const Case cases[] = {
      {R"({"app": {}, "modules": []})", true, false},
      {R"({app: {x: 1}, modules: [1, "a"], other: null, /* c */})", true, false},
      {R"({"app": [], "modules": []})", false, false},
      {R"({"app": {}})", false, false},
      {R"({"app": {}, "modules": {}})", false, false},
      {R"({"targets": []})", false, true},
      {R"({"targets": {}})", false, false},
      {R"({"app": {}, "modules": [], "targets": [{}]})", true, true},
      // The last of duplicate keys wins.
      {R"({"targets": [], "targets": {}})", false, false},
      {R"({"targets": {}, "targets": []})", false, true},
      {R"([{"targets": []}])", false, false},
      {R"({"targets": [], "n": 9223372036854775808})", false, false},
      {R"({"targets": [], "n": 0x100000000})", false, false},
      {R"({"targets": [], "n": -0x1})", false, false},
      {R"({"targets": [], "n": 1e400})", false, false},
      {R"({"targets": [], "n": NaN, "m": -Infinity})", false, true},
      {R"({"targets": []} {})", false, false},
      {"", false, false},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    // Each case overwrites the same file, so both loads below see only this text.
    const std::string path = tmp.write("build-profile.json5", c.text);
    EXPECT_EQ(loadBuildProfile(path, ProfileKind::Project).has_value(), c.project) << c.text;
    EXPECT_EQ(loadBuildProfile(path, ProfileKind::Module).has_value(), c.module) << c.text;
  }
}

TEST(BuildProfile, LoadKeepsTheTextAsWrittenAndParsesIt) {
  TempDir tmp;
  const std::string text = "// module\n{targets: [{name: 'default',},], name: 'entry', n: NaN}\n";
  const auto profile =
      loadBuildProfile(tmp.write("build-profile.json5", text), ProfileKind::Module);
  ASSERT_TRUE(profile.has_value());
  EXPECT_EQ(std::string_view(*profile->text), text);
  ASSERT_TRUE(profile->parsed.isObject());
  // Members are held in key order, whatever the file's order.
  EXPECT_EQ(profile->parsed.asObject().front().key.text(), "n");
  // NaN is held as null, so the member is still found but carries no number.
  EXPECT_TRUE(profile->parsed.find("n")->isNull());
  EXPECT_EQ(profile->parsed.find("name")->text(), "entry");
}

TEST(BuildProfile, UnreadableFilesGiveNothing) {
  TempDir tmp;
  // Without the 0xFF byte, which never occurs in UTF-8, this would be a valid module profile.
  tmp.write("bad-utf8", std::string(R"({"targets": [], "x": ")") + "\xFF\"}");
  tmp.mkdir("directory");
  const testing::Unreadable locked(tmp.write("locked", R"({"targets": []})"));
  for (const char* name : {"missing", "bad-utf8", "directory"}) {
    EXPECT_FALSE(loadBuildProfile(tmp / name, ProfileKind::Module).has_value()) << name;
  }
  if (locked.held()) {
    EXPECT_FALSE(loadBuildProfile(tmp / "locked", ProfileKind::Module).has_value());
  }
}

// A plain blocking open of a FIFO waits for a writer, and there is none here, so a loader that did
// that would hang instead of returning nothing.
TEST(BuildProfile, FifosGiveNothingAndLinksAreFollowed) {
  TempDir tmp;
  ASSERT_TRUE(tmp.fifo("fifo"));
  tmp.write("target", R"({"targets": []})");
  std::filesystem::create_symlink(tmp.native("target"), tmp.native("link"));
  EXPECT_FALSE(loadBuildProfile(tmp / "fifo", ProfileKind::Module).has_value());
  EXPECT_TRUE(loadBuildProfile(tmp / "link", ProfileKind::Module).has_value());
}

TEST(BuildProfile, ReloadReplacesOnlyWithAValidProfileOfItsKind) {
  TempDir tmp;
  const std::string original = R"({"targets": [], "v": 1})";
  ProfileText text = std::make_shared<const utils::fs::FileText>(original);
  JsonDocument parsed = utils::json::parseJson5(*text).value();
  const JsonDocument originalValue = parsed;

  // One syntax error, one member of the wrong type, and one valid profile of the other kind: each
  // must leave text and document as a matching pair.
  for (const char* replacement : {"{", R"({"targets": {}})", R"({"app": {}, "modules": []})"}) {
    tmp.write("build-profile.json5", replacement);
    reloadBuildProfile(tmp.path(), ProfileKind::Module, text, parsed);
    EXPECT_EQ(std::string_view(*text), original) << replacement;
    EXPECT_EQ(parsed, originalValue) << replacement;
  }
  // A deleted file counts as a failed load as well, so the last good pair stays.
  std::filesystem::remove(tmp.native("build-profile.json5"));
  reloadBuildProfile(tmp.path(), ProfileKind::Module, text, parsed);
  EXPECT_EQ(std::string_view(*text), original);

  const std::string next = R"({"targets": [1], "v": 2})";
  tmp.write("build-profile.json5", next);
  reloadBuildProfile(tmp.path(), ProfileKind::Module, text, parsed);
  EXPECT_EQ(std::string_view(*text), next);
  EXPECT_EQ(parsed, utils::json::parseJson5(next).value());
}

}  // namespace
}  // namespace quorvel::build_profile
