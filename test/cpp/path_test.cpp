/*
 * Pins down the lexical path helpers with tables of inputs and results: joining, cleaning, taking
 * the parent and comparing by components. They differ in how they treat dots, repeated slashes and
 * "..", so a change to one can't be assumed to suit the others.
 */
#include "utils/uri/path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::utils::uri {
namespace {

// A slash is added only when the base is non-empty and doesn't end in one, even before an empty
// name: "/m" and "" give "/m/". Nothing is cleaned, so "/m//" keeps both slashes.
TEST(Path, JoinPutsOneSlashBetweenAndLetsAnAbsoluteNameWin) {
  struct Case {
    std::string_view base, name, joined;
  };
  const Case cases[] = {
      {"/m", "src", "/m/src"},
      {"/m/", "src", "/m/src"},
      {"/m", "/abs", "/abs"},
      {"", "src", "src"},
      {"/m", "", "/m/"},
      {"/m/", "", "/m/"},
      {"", "", ""},
      {"a", "b/c", "a/b/c"},
      {"/m//", "x", "/m//x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joinPath(c.base, c.name), c.joined) << c.base << " + " << c.name;
  }
}

// A ".." cancels the name before it. With none left, it is dropped at the root but kept in a
// relative path: in "a/../../b" the first cancels a and the second stays, giving "../b". An empty
// result becomes ".".
TEST(Path, CleanRemovesDotsAndResolvesParentsLexically) {
  struct Case {
    std::string_view path, cleaned;
  };
  const Case cases[] = {
      {"/m/./a/../b//c/", "/m/b/c"},
      {"/../a", "/a"},
      {"a/../../b", "../b"},
      {"", "."},
      {"./", "."},
      {".", "."},
      {"/", "/"},
      {"///", "/"},
      {"a/..", "."},
      {"../..", "../.."},
      {"../a/..", ".."},
      {"./a/./b/.", "a/b"},
      {"/a/b/../../..", "/"},
      {"a//b", "a/b"},
      {"...", "..."},
      {"a/.../b", "a/.../b"},
  };
  for (const Case& c : cases) EXPECT_EQ(cleanPath(c.path), c.cleaned) << c.path;
}

// Here ".." counts as an ordinary component, so the parent of "/a/.." is "/a". A lone relative
// name has the empty path as parent; a path without components has none.
TEST(Path, ParentDropsTheLastComponent) {
  struct Case {
    std::string_view path;
    std::optional<std::string_view> parent;
  };
  const Case cases[] = {
      {"/a/b/c", "/a/b"}, {"/a/b/", "/a"},     {"/a/b//", "/a"},     {"/a", "/"},
      {"//a", "/"},       {"/", std::nullopt}, {"//", std::nullopt}, {"", std::nullopt},
      {"a", ""},          {"a/b", "a"},        {"/a/./b", "/a"},     {"/a/b/.", "/a"},
      {"/./a", "/"},      {"/a/..", "/a"},     {"../a", ".."},       {"a/../b", "a/.."},
      {"/x./y", "/x."},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> parent = parentPath(c.path);
    // Must stop the test on a mismatch, since both optionals are dereferenced below.
    ASSERT_EQ(parent.has_value(), c.parent.has_value()) << c.path;
    if (parent) {
      EXPECT_EQ(*parent, *c.parent) << c.path;
    }
  }
}

// A leading slash or leading dot still counts, and ".." is not resolved.
TEST(Path, ComponentEqualityIgnoresEmptyAndDotPieces) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"/a/b", "/a/b/", true},  {"/a//b", "/a/b", true},  {"/a/./b", "/a/b", true},
      {"//a", "/a", true},      {"", "", true},           {"/a", "/A", false},
      {"/a", "a", false},       {"/a/../b", "/b", false}, {"./a", "a", false},
      {"a/.", "a", true},       {"", ".", false},         {"", "/", false},
      {"/a/b", "/a/bc", false}, {"/a/b", "/a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(componentEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    // Swapping the arguments must not change the answer, notably where one path is a prefix of the
    // other.
    EXPECT_EQ(componentEqual(c.b, c.a), c.equal) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace quorvel::utils::uri
