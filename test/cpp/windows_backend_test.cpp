// What only Windows shows the core: reparse points, files that another program holds open,
// names that UTF-16 holds and UTF-8 does not, and a file system that ignores case.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/element_json_file.h"
#include "platform/platform.h"
#include "platform/windows_path.h"
#include "project/project.h"
#include "project/workspace_walk.h"
#include "resource_directory/resource_directory.h"
#include "temp_dir.h"
#include "utils/fs/file_system.h"

namespace quorvel {
namespace {

using platform::EntryType;
using testing::TempDir;

bool contains(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// The types the listing of `directory` gives its entries.
std::set<std::pair<std::string, EntryType>> listed(const std::string& directory) {
  platform::Listing listing;
  listing.append(platform::Directory::open(directory));
  std::set<std::pair<std::string, EntryType>> entries;
  for (std::size_t at = 0; at < listing.size(); at = listing.at(at).next) {
    entries.emplace(listing.at(at).name, listing.at(at).type);
  }
  return entries;
}

// scripts/test-cross.js makes the workspace from the Linux side, where links can be made:
// wine shows a link to a directory as a reparse point (and hides the ones that lead nowhere).
// app/self is a link to app, app/entry/up one to app, resources/zh_CN one to base.
TEST(WindowsBackend, WalksAWorkspaceWithReparsePointLoopsAndALockedFile) {
  const char* where = std::getenv("QUORVEL_TEST_WINE_FIXTURE");
  if (where == nullptr) GTEST_SKIP() << "under wine, with the workspace the test runner makes";
  const std::string root = testing::modulePath(std::filesystem::path(where));

  // The loops end: the walk enters no reparse point.
  const std::vector<std::string> projects = project::walkWorkspace(root);
  EXPECT_EQ(std::set<std::string>(projects.begin(), projects.end()),
            (std::set<std::string>{root + "/app", root + "/app/entry"}));
  EXPECT_TRUE(listed(root + "/app").contains({"self", EntryType::Symlink}));
  const platform::Directory app = platform::Directory::open(root + "/app");
  EXPECT_EQ(app.entryType("self"), EntryType::Symlink);
  EXPECT_FALSE(app.openChild("self").isOpen());
  // Only the calls that follow links go through one.
  EXPECT_EQ(platform::typeOf(root + "/app/self"), EntryType::Directory);
  EXPECT_TRUE(platform::Directory::open(root + "/app/entry/up").isOpen());

  const std::string resources = root + "/app/entry/src/main/resources";
  EXPECT_EQ(resource_directory::listResourceDirectories(resources),
            std::vector<std::string>{resources + "/base"});
  const std::string element = resources + "/base/element";
  const std::string strings = element + "/string.json";
  EXPECT_TRUE(contains(files::listElementJsonFiles(element), strings));
  // Wine lists a FIFO as a file, which opening finds out, without blocking.
  EXPECT_FALSE(files::ElementJsonFile::fromPath(element + "/fifo.json").has_value());
  EXPECT_EQ(platform::typeOf(element + "/fifo.json"), EntryType::Other);
  utils::fs::TextRead fifoRead = utils::fs::TextRead::Read;
  EXPECT_EQ(utils::fs::readTextFile(element + "/fifo.json", fifoRead), "");
  EXPECT_EQ(fifoRead, utils::fs::TextRead::NotRegularFile);

  // A file that another program holds open without sharing cannot be read: the element file
  // is there, with no content.
  {
    const testing::Unreadable locked(strings);
    ASSERT_TRUE(locked.held());
    utils::fs::TextRead outcome = utils::fs::TextRead::Read;
    EXPECT_EQ(utils::fs::readTextFile(strings, outcome), "");
    EXPECT_EQ(outcome, utils::fs::TextRead::Unreadable);
    const std::optional<files::ElementJsonFile> file = files::ElementJsonFile::fromPath(strings);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*file->content, "");
  }
  EXPECT_NE(utils::fs::readTextFile(strings), "");
}

// The extended-length prefix lifts the limit of 260 units on a path: a project far deeper is
// found and read. The fixture is made through the prefix too.
TEST(WindowsBackend, PathsLongerThanMaxPathAreWalkedAndRead) {
  const TempDir tmp;
  std::string relative = "w";
  for (int level = 0; level < 30; ++level) relative += "/" + std::string(20, 'a' + level % 26);
  const auto wide = [](const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
  };
  const std::u16string native = *platform::windows_path::toNative(tmp / relative);
  const std::size_t top = platform::windows_path::toNative(tmp.path())->size();
  ASSERT_GT(native.size(), 600u);
  for (std::size_t at = top; (at = native.find(u'\\', at + 1)) != std::u16string::npos;) {
    ASSERT_TRUE(::CreateDirectoryW(wide(native.substr(0, at)), nullptr));
  }
  ASSERT_TRUE(::CreateDirectoryW(wide(native), nullptr));
  const std::u16string profile = native + u"\\build-profile.json5";
  const HANDLE file =
      ::CreateFileW(wide(profile), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(file, "{}", 2, &written, nullptr));
  ::CloseHandle(file);

  EXPECT_EQ(project::walkWorkspace(tmp / "w"), std::vector<std::string>{tmp / relative});
  EXPECT_EQ(utils::fs::readTextFile(tmp / relative + "/build-profile.json5"), "{}");
  // Removed through the prefix too, which the scratch directory's own removal does not use.
  ::DeleteFileW(wide(profile));
  for (std::size_t end = native.size(); end > top; end = native.rfind(u'\\', end - 1)) {
    ::RemoveDirectoryW(wide(native.substr(0, end)));
  }
}

TEST(WindowsBackend, NamesWithAnUnpairedSurrogateAreListedAsWtf8) {
  const TempDir tmp;
  const std::string name = "x\xED\xA0\x80.json";  // U+D800 alone
  tmp.write(name, "{}");
  if (!std::filesystem::exists(tmp.native(name))) {
    GTEST_SKIP() << "the file system cannot hold the name (wine cannot)";
  }
  EXPECT_EQ(listed(tmp.path()).count({name, EntryType::Regular}), 1u);
  EXPECT_EQ(files::listElementJsonFiles(tmp.path()), std::vector<std::string>{tmp / name});
  EXPECT_EQ(utils::fs::readTextFile(tmp / name), "{}");
}

// The file system ignores case; the core's names do not. What is opened by name is found
// as the system finds it.
TEST(WindowsBackend, NamesCompareByteForByteWhereTheFileSystemIgnoresCase) {
  const TempDir tmp;
  tmp.write("w/app/Build-Profile.json5", R"({"app": {}, "modules": []})");
  tmp.write("element/STRING.JSON", R"({"string": []})");
  EXPECT_TRUE(project::walkWorkspace(tmp / "w").empty());
  EXPECT_TRUE(project::Project::fromDirectory(tmp / "w/app").has_value());
  EXPECT_TRUE(files::listElementJsonFiles(tmp / "element").empty());
  EXPECT_FALSE(files::ElementJsonFile::fromPath(tmp / "element/STRING.JSON").has_value());
  const std::optional<files::ElementJsonFile> lower =
      files::ElementJsonFile::fromPath(tmp / "element/string.json");
  ASSERT_TRUE(lower.has_value());
  EXPECT_EQ(*lower->content, R"({"string": []})");
}

}  // namespace
}  // namespace quorvel

#endif
