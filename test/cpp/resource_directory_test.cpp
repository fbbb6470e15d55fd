/*
 * Checks how resource directories are recognised by name, listed below a root and turned into JSON
 * qualifiers. The listing tests build a real directory tree, because the outcome depends on the
 * kind of each entry as well as on its name. The qualifier tests need no files: they work on the
 * path text alone.
 */
#include "resource_directory/resource_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "temp_dir.h"

namespace quorvel::resource_directory {
namespace {

using utils::json::JsonDocument;

TEST(ResourceDirectory, NameTest) {
  struct Case {
    const char* name;
    bool accepted;
  };
  // The fixed names match in exact case, and language and region are joined by an underscore, so
  // "zh-CN" fails where "zh_CN" passes.
  const Case cases[] = {
      {"base", true},         {"rawfile", true},     {"resfile", true},  {"zh_CN", true},
      {"dark", true},         {"en_GB-phone", true}, {"Base", false},    {"RAWFILE", false},
      {"resfiles", false},    {"zh-CN", false},      {"element", false}, {".git", false},
      {"mcc460_mnc00", true}, {"", false},           {"src", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isResourceDirectoryName(c.name), c.accepted) << c.name;
}

TEST(ResourceDirectory, ListingKeepsOnlyResourceDirectories) {
  testing::TempDir root;
  for (const char* name :
       {"base", "zh_CN", "dark", "en_GB-phone", "rawfile", "element", ".git", "Base", "zh-CN"}) {
    root.mkdir(name);
  }
  // The name has the same form as zh_CN, so being a file is what must keep it out.
  root.write("zh_TW", "a file, not a directory");

  const std::set<std::string> kept = {"base", "zh_CN", "dark", "en_GB-phone", "rawfile"};
  std::vector<std::string> expected, expectedWithSlash;
  // The order of a directory iterator is unspecified, so the expected lists are gathered by
  // walking the same directory instead of being written down.
  for (const auto& entry : std::filesystem::directory_iterator(root.native())) {
    const std::string name = testing::nameOf(entry.path());
    if (kept.count(name) != 0) {
      expected.push_back(root / name);
      expectedWithSlash.push_back(root.path() + "/" + name);
    }
  }
  EXPECT_EQ(listResourceDirectories(root.path()), expected);
  // A root that ends in a slash gets no second one before the name.
  EXPECT_EQ(listResourceDirectories(root.path() + "/"), expectedWithSlash);
  // A root that is missing or is a file gives an empty list, not an error.
  EXPECT_TRUE(listResourceDirectories(root / "missing").empty());
  EXPECT_TRUE(listResourceDirectories(root / "zh_TW").empty());
}

TEST(ResourceDirectory, ListingNeverFollowsLinks) {
  testing::TempDir root;
  root.mkdir("base");
  // "light" is a valid colour mode and the target is a directory, so nothing but the link itself
  // can rule it out.
  std::filesystem::create_directory_symlink(root.native("base"), root.native("light"));
  EXPECT_EQ(listResourceDirectories(root.path()), std::vector<std::string>{root / "base"});
}

// One element of the array that qualifiersOf gives for a name made of qualifiers.
JsonDocument qualifier(const char* type, const char* value) {
  std::vector<std::pair<std::string, JsonDocument>> members;
  members.emplace_back("qualifier_type", JsonDocument::string(type));
  members.emplace_back("qualifier_value", JsonDocument::string(value));
  return JsonDocument::object(std::move(members));
}

// The names base and rawfile give a plain string, other names an array, which is empty when
// nothing in the name is a qualifier. A closing slash or "/." still leaves dark or rawfile as the
// last name, but "/.." does not.
TEST(ResourceDirectory, QualifiersOfTheLastName) {
  EXPECT_EQ(qualifiersOf("/r/base"), JsonDocument::string("base"));
  EXPECT_EQ(qualifiersOf("/r/rawfile/"), JsonDocument::string("rawfile"));
  EXPECT_EQ(qualifiersOf("/r/zh_CN"),
            JsonDocument::array({qualifier("LanguageCode", "zh"), qualifier("RegionCode", "CN")}));
  EXPECT_EQ(qualifiersOf("/r/dark/."), JsonDocument::array({qualifier("ColorMode", "dark")}));
  EXPECT_EQ(qualifiersOf("/r/element"), JsonDocument::array({}));
  EXPECT_EQ(qualifiersOf("/"), JsonDocument::array({}));
  EXPECT_EQ(qualifiersOf("/r/dark/.."), JsonDocument::array({}));
  EXPECT_EQ(qualifiersOf(""), JsonDocument::array({}));
}

}  // namespace
}  // namespace quorvel::resource_directory
