#include "element_directory/element_directory.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace quorvel::element_directory {
namespace {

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

TEST(ElementDirectory, ExistsOnlyAsADirectoryFollowingLinks) {
  const quorvel::testing::TempDir tmp;
  const std::string withDir = tmp.mkdir("withDir");
  tmp.mkdir("withDir/element");
  tmp.mkdir("withFile");
  tmp.write("withFile/element", "{}");
  tmp.mkdir("withLink");
  std::filesystem::create_directory_symlink(tmp / "withDir/element", tmp / "withLink/element");
  tmp.mkdir("withDanglingLink");
  std::filesystem::create_symlink(tmp / "nowhere", tmp / "withDanglingLink/element");
  tmp.mkdir("withOtherCase/Element");
  tmp.mkdir("withOtherCase/elements");
  tmp.mkdir("empty");
  tmp.mkdir("withFifo");
  ASSERT_EQ(::mkfifo((tmp / "withFifo/element").c_str(), 0600), 0);

  struct Case {
    std::string resourceDir;
    bool found;
  };
  const Case cases[] = {
      {withDir, true},
      {withDir + "/", true},
      {tmp / "withLink", true},
      {tmp / "withFile", false},
      {tmp / "withDanglingLink", false},
      {tmp / "withOtherCase", false},
      {tmp / "withFifo", false},
      {tmp / "empty", false},
      {tmp / "missing", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isElementDirectory(elementDirectoryPath(c.resourceDir)), c.found) << c.resourceDir;
  }
  // The link's own path is what the caller keeps.
  EXPECT_EQ(elementDirectoryPath(tmp / "withLink"), tmp / "withLink/element");
}

}  // namespace
}  // namespace quorvel::element_directory
