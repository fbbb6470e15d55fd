#include "utils/fs/file_system.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "project/workspace_walk.h"
#include "temp_dir.h"

namespace quorvel::utils::fs {
namespace {

// The result buffer is sized from fstat and grows by doubling: sizes around each edge.
TEST(ReadTextFile, ReadsEveryByteOfRegularFilesOfAnySize) {
  const testing::TempDir dir;
  for (const std::size_t size : {0, 1, 4095, 4096, 4097, 8191, 8192, 65535, 65536, 65537,
                                 (1 << 20) - 1, 1 << 20, (1 << 20) + 3, 3 << 20}) {
    std::string bytes(size, 'x');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    const std::string path = dir.write(std::to_string(size), bytes);
    EXPECT_EQ(std::string_view(readTextFile(path)), bytes) << size;
  }
}

// Files of the kernel's own report no size but have content.
TEST(ReadTextFile, ReadsFilesThatReportNoSize) {
  const FileText status = readTextFile("/proc/self/status");
  EXPECT_TRUE(status.starts_with("Name:")) << status.substr(0, 40);
  EXPECT_NE(status.find("VmPeak"), std::string::npos);
}

TEST(ReadTextFile, GivesTheEmptyTextForWhatIsNoReadableTextFileAndSaysWhy) {
  const testing::TempDir dir;
  const std::pair<std::string, TextRead> cases[] = {
      {dir / "missing", TextRead::Unreadable},  {"relative", TextRead::Unreadable},
      {dir.path(), TextRead::NotRegularFile},   {dir.write("bad", "ok \xFF"), TextRead::NotUtf8},
      {dir.write("empty", ""), TextRead::Read},
#ifndef _WIN32
      {"/dev/zero", TextRead::NotRegularFile},
#endif
  };
  for (const auto& [path, expected] : cases) {
    TextRead outcome = TextRead::Read;
    EXPECT_EQ(readTextFile(path, outcome), "") << path;
    EXPECT_EQ(outcome, expected) << path;
  }
  TextRead outcome = TextRead::Unreadable;
  EXPECT_EQ(readTextFile(dir.write("good", "ok"), outcome), "ok");
  EXPECT_EQ(outcome, TextRead::Read);
}

// Runs the test with the working directory set to `dir`, and restores it after.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& dir)
      : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() { std::filesystem::current_path(before_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path before_;
};

// Each query, asked about a path that would name something if it reached the system: cut at
// its NUL byte, or read against the working directory, which holds what each query wants.
TEST(FileSystem, PathsWithNulOrNotAbsoluteNameNothing) {
  const testing::TempDir dir;
  dir.write("build-profile.json5", "{}");
  dir.write("sub/build-profile.json5", "{}");
  const WorkingDirectory cwd(dir.native());
  const std::string nul("\0", 1);
  const std::vector<std::string> paths = {
      "",
      "build-profile.json5",
      "./build-profile.json5",
      "sub",
      ".",
      dir / ("build-profile.json5" + nul),
      dir / ("build-profile.json5" + nul + "x"),
      dir / ("sub" + nul + "/base"),
      dir.path() + nul,
      nul + dir.path(),
  };
  const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> queries = {
      {"typeOf", [](const std::string& p) { return typeOf(p) != EntryType::Unknown; }},
      {"readTextFile", [](const std::string& p) { return readTextFile(p) == "{}"; }},
      {"DirectoryListing", [](const std::string& p) { return DirectoryListing(p).isOpen(); }},
      {"walkWorkspace", [](const std::string& p) { return !project::walkWorkspace(p).empty(); }},
  };
  for (const auto& [name, found] : queries) {
    for (const std::string& path : paths) {
      EXPECT_FALSE(isQueryablePath(path));
      EXPECT_FALSE(found(path)) << name << " found something at \"" << path << '"';
    }
    // The same queries reach the file-system when the path is sound.
    EXPECT_TRUE(found(dir / "sub") || found(dir / "build-profile.json5")) << name;
  }
}

}  // namespace
}  // namespace quorvel::utils::fs
