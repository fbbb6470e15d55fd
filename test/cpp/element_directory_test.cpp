/*
 * Checks how the element directory of a resource directory is named and recognised. The path is
 * built from the string alone, and a separate test then asks the file system whether a directory
 * is there, so a path can be built for something that does not exist.
 */
#include "element_directory/element_directory.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace quorvel::element_directory {
namespace {

// An empty resource directory gives the relative path "element"; a separator added there would
// turn it into a path at the root. Dot segments stay as written.
TEST(ElementDirectory, PathAddsOneSeparatorAndIsNotCleaned) {
  struct Case {
    std::string resourceDir;
    std::string path;
  };
  const Case cases[] = {
      {"/ws/res/base", "/ws/res/base/element"},
      {"/ws/res/base/", "/ws/res/base/element"},
      {"/ws/res/./zh_CN/../base", "/ws/res/./zh_CN/../base/element"},
      {"", "element"},
      {"/", "/element"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(elementDirectoryPath(c.resourceDir), c.path) << c.resourceDir;
}

// Shared by the two tests below; found is the expected answer for the path built from resourceDir.
struct Case {
  std::string resourceDir;
  bool found;
};

TEST(ElementDirectory, ExistsOnlyAsADirectory) {
  const quorvel::testing::TempDir tmp;
  const std::string withDir = tmp.mkdir("withDir");
  tmp.mkdir("withDir/element");
  tmp.mkdir("withFile");
  tmp.write("withFile/element", "{}");
  tmp.mkdir("withOtherCase/Element");
  tmp.mkdir("withOtherCase/elements");
  tmp.mkdir("empty");
  // A regular file named element does not count, nor does the longer name elements.
  const Case cases[] = {
      {withDir, true},
      {withDir + "/", true},
      {tmp / "withFile", false},
      // The name is the one the system opens: Windows opens Element for element.
      {tmp / "withOtherCase", quorvel::testing::kOpeningIgnoresCase},
      {tmp / "empty", false},
      {tmp / "missing", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isElementDirectory(elementDirectoryPath(c.resourceDir)), c.found) << c.resourceDir;
  }
}

TEST(ElementDirectory, LinksAreFollowedAndFifosAreNoDirectory) {
  const quorvel::testing::TempDir tmp;
  tmp.mkdir("withDir/element");
  tmp.mkdir("withLink");
  std::filesystem::create_directory_symlink(tmp.native("withDir/element"),
                                            tmp.native("withLink/element"));
  // The link entry itself exists here but its target does not, so the answer has to come from the
  // target.
  tmp.mkdir("withDanglingLink");
  std::filesystem::create_symlink(tmp.native("nowhere"), tmp.native("withDanglingLink/element"));
  tmp.mkdir("withFifo");
  ASSERT_TRUE(tmp.fifo("withFifo/element"));
  const Case cases[] = {
      {tmp / "withLink", true},
      {tmp / "withDanglingLink", false},
      {tmp / "withFifo", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isElementDirectory(elementDirectoryPath(c.resourceDir)), c.found) << c.resourceDir;
  }
  // The link's own path is what the caller keeps.
  EXPECT_EQ(elementDirectoryPath(tmp / "withLink"), tmp / "withLink/element");
}

}  // namespace
}  // namespace quorvel::element_directory
