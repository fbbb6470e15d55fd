/*
 * Checks how the "targets" of a build profile decide a module's target names, configuration and
 * directories. Each test turns JSON5 text into a document with `parse` and hands it to the product
 * functions, which work on the parsed values alone, so the paths here need not exist on disk. A
 * directory lookup first finds the element with the given name, then takes the directories it
 * configures, and otherwise falls back to one under "src" named after the source set.
 */
#include "product/product.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/json/json5_reader.h"

namespace quorvel::product {
namespace {

using utils::json::JsonDocument;
using utils::json::JsonValue;
using Paths = std::vector<std::string>;

JsonDocument parse(const char* text) {
  auto value = utils::json::parseJson5(text);
  EXPECT_TRUE(value.hasValue()) << text;
  // A text that does not parse is recorded as a failure, and the test goes on with an empty
  // document.
  return value ? value.value() : JsonDocument();
}

TEST(Product, OneNamePerTargetsElement) {
  struct Case {
    const char* profile;
    std::vector<std::string> names;
  };
  // Names stay in step with the elements: one without a string name yields "" instead of being
  // skipped, and duplicates are kept. A "targets" that is missing or no array yields none.
  const Case cases[] = {
      {"{}", {}},
      {"{targets: {}}", {}},
      {"{targets: 'default'}", {}},
      {"[]", {}},
      {"{targets: [{name: 'default'}, {name: 'lite'}]}", {"default", "lite"}},
      {"{targets: [{}, 5, {name: 7}, null]}", {"", "", "", ""}},
      {"{targets: [{name: 'a'}, {name: 'a'}]}", {"a", "a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(targetNames(parse(c.profile)), c.names) << c.profile;
}

TEST(Product, ConfigIsTheFirstElementWithThatName) {
  const JsonDocument profile =
      parse("{targets: [{x: 1}, 5, {name: 'a', n: 1}, {name: 'a', n: 2}]}");
  // The first element has no name, which counts as the empty one, so it is found before the 5 that
  // would match too.
  EXPECT_EQ(currentTargetConfig(profile, ""), parse("{x: 1}"));
  EXPECT_EQ(currentTargetConfig(profile, "a"), parse("{name: 'a', n: 1}"));
  EXPECT_TRUE(currentTargetConfig(profile, "b").isNull());
  EXPECT_TRUE(currentTargetConfig(parse("{targets: {}}"), "").isNull());
  // A non-object element has the empty name.
  EXPECT_EQ(currentTargetConfig(parse("{targets: [5]}"), ""), parse("5"));
}

TEST(Product, SourceSetIsMainOnlyForTheExactNameDefault) {
  EXPECT_EQ(sourceSetName("default"), "main");
  EXPECT_EQ(sourceSetName("Default"), "Default");
  EXPECT_EQ(sourceSetName("default "), "default ");
  EXPECT_EQ(sourceSetName(""), "");
}

TEST(Product, DirectoriesFromTheTargetOrTheDefault) {
  struct Case {
    const char* target;  // the single element of "targets"
    const char* name;
    Paths sources;
    Paths resources;
  };
  const std::string m = "/w/app/entry";
  // Relative paths start from the module: "../common/res" under "/w/app/entry" gives
  // "/w/app/common/res", and climbing past the top stops at "/". The 7 stands for an empty path,
  // hence the module itself. An empty list or a value of the wrong type falls back to the default,
  // and so does the key "Source", as case matters. A name that no element has gives no directories
  // at all, not the default.
  const Case cases[] = {
      {"{name: 'default'}", "default", {m + "/src/main"}, {m + "/src/main/resources"}},
      {"{name: 'lite'}", "lite", {m + "/src/lite"}, {m + "/src/lite/resources"}},
      {"{name: 'free', resource: {directories: ['./src/free/resources', '../common/res']}}",
       "free",
       {m + "/src/free"},
       {m + "/src/free/resources", "/w/app/common/res"}},
      {"{}", "", {m + "/src/"}, {m + "/src/resources"}},
      {"{name: 'a', source: {sourceRoots: []}, resource: {directories: 'x'}}",
       "a",
       {m + "/src/a"},
       {m + "/src/a/resources"}},
      {"{name: 'a', source: 'x', resource: {}}", "a", {m + "/src/a"}, {m + "/src/a/resources"}},
      {"{name: 'a', source: {sourceRoots: ['/abs/dir/', 'a/./b/../c', 7, '../../../../..']}}",
       "a",
       {"/abs/dir", m + "/a/c", m, "/"},
       {m + "/src/a/resources"}},
      {"{name: 'a', Source: {sourceRoots: ['x']}}", "a", {m + "/src/a"}, {m + "/src/a/resources"}},
      {"{name: 'a'}", "b", {}, {}},
  };
  for (const Case& c : cases) {
    const JsonDocument profile = parse((std::string("{targets: [") + c.target + "]}").c_str());
    EXPECT_EQ(sourceDirectories(profile, m, c.name), c.sources) << c.target;
    EXPECT_EQ(resourceDirectories(profile, m, c.name), c.resources) << c.target;
  }
  // A null element is found for the empty name but configures nothing.
  EXPECT_EQ(sourceDirectories(parse("{targets: [null]}"), m, ""), Paths{});
}

TEST(Product, OnlyConfiguredDirectoriesAreCleaned) {
  const JsonDocument profile =
      parse("{targets: [{name: 'default', resource: {directories: ['r']}}]}");
  // The default is the module path with text appended, so "/./a/.." stays in it, whereas the
  // configured "r" is joined and cleaned to "/w/m/r".
  EXPECT_EQ(sourceDirectories(profile, "/w/./a/../m", "default"), Paths{"/w/./a/../m/src/main"});
  EXPECT_EQ(resourceDirectories(profile, "/w/./a/../m", "default"), Paths{"/w/m/r"});
  // The dereference relies on the profile above having an element named "default".
  const ProductDirectories configured = directoriesOf(*findTargetConfig(profile, "default"), "/w/m",
                                                      "default", DirectoryKind::Resource);
  EXPECT_FALSE(configured.isDefault);
  // Here "{}" is the target element itself, not a profile.
  EXPECT_TRUE(directoriesOf(parse("{}"), "/w/m", "x", DirectoryKind::Source).isDefault);
}

}  // namespace
}  // namespace quorvel::product
