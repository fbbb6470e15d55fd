/*
 * Checks how element JSON files are listed in a directory and how a single one is loaded and
 * reloaded. Listing gives paths, and a path then gives an optional file whose content is shared,
 * immutable text. The two steps have different rules: listing leaves out links, while loading a
 * path follows them. A file that is accepted but cannot be used as text still gives an object,
 * with empty content, so a missing optional means the path itself was refused.
 */
#include "files/element_json_file.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace quorvel::files {
namespace {

using quorvel::testing::TempDir;

// Puts a listing into byte order, since the listing itself comes in whatever order the system
// gives.
std::vector<std::string> sorted(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The extension is compared by case and is what follows the last dot, so a.b.json counts. A name
// that is only .json has no extension, as in std::filesystem, whereas ..json has one.
TEST(ElementJsonFileListing, KeepsOnlyRegularFilesWithTheJsonExtension) {
  const TempDir tmp;
  tmp.write("string.json", R"({"string":[]})");
  tmp.write("color.json", R"({"color":[]})");
  tmp.write("notes.txt", "");
  tmp.mkdir("old.json");
  tmp.write("STRING.JSON", "");
  tmp.write("data.json5", "");
  tmp.write(".json", "");
  tmp.write("json", "");
  tmp.write("a.b.json", "");
  tmp.write("..json", "");

  // On Windows STRING.JSON is string.json written again.
  const std::vector<std::string> expected = {tmp / "..json", tmp / "a.b.json", tmp / "color.json",
                                             tmp / "string.json"};
  EXPECT_EQ(sorted(listElementJsonFiles(tmp.path())), expected);
  // A trailing slash must not show up as a doubled separator in the returned paths.
  EXPECT_EQ(sorted(listElementJsonFiles(tmp.path() + "/")), expected);
}

TEST(ElementJsonFileListing, LeavesOutLinksAndFifos) {
  const TempDir tmp;
  tmp.write("string.json", R"({"string":[]})");
  std::filesystem::create_symlink(tmp.native("string.json"), tmp.native("link.json"));
  ASSERT_TRUE(tmp.fifo("pipe.json"));
  EXPECT_EQ(listElementJsonFiles(tmp.path()), std::vector<std::string>{tmp / "string.json"});
}

// The standard leaves the order of directory_iterator unspecified, so the expected order is read
// from the system and not written down. The directory does not change between the two walks.
TEST(ElementJsonFileListing, FollowsTheSystemsOrder) {
  const TempDir tmp;
  for (const char* name : {"b.json", "a.json", "c.json", "d.json"}) tmp.write(name, "");
  std::vector<std::string> systemOrder;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.native())) {
    systemOrder.push_back(testing::modulePath(entry.path()));
  }
  EXPECT_EQ(listElementJsonFiles(tmp.path()), systemOrder);
}

// A missing directory and a path that names a file both give an empty list and not an exception.
TEST(ElementJsonFileListing, UnlistableDirectoryGivesNothing) {
  const TempDir tmp;
  tmp.write("file.json", "");
  EXPECT_TRUE(listElementJsonFiles(tmp / "missing").empty());
  EXPECT_TRUE(listElementJsonFiles(tmp / "file.json").empty());
}

// The 0xFF byte is replaced by U+FFFD, whose UTF-8 form is EF BF BD. The resulting path is valid
// text but no longer names the file on disk, so loading it finds nothing.
TEST(ElementJsonFileListing, NonUtf8NameBecomesAPathThatFromPathDrops) {
  const TempDir tmp;
  tmp.write("bad\xFF.json", "{}");
  const std::vector<std::string> paths = listElementJsonFiles(tmp.path());
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0], tmp / "bad\xEF\xBF\xBD.json");
  EXPECT_FALSE(ElementJsonFile::fromPath(paths[0]).has_value());
}

struct AcceptCase {
  std::string path;
  bool accepted;
};

// Taking the array by reference lets N be deduced from the cases. The ASSERT returns from this
// helper only, not from the test that called it.
template <std::size_t N>
void expectAccepted(const AcceptCase (&cases)[N], const std::string& text) {
  for (const AcceptCase& c : cases) {
    const std::optional<ElementJsonFile> file = ElementJsonFile::fromPath(c.path);
    ASSERT_EQ(file.has_value(), c.accepted) << c.path;
    // A refused path was expected at this point and has no content to compare.
    if (!file) continue;
    EXPECT_EQ(std::string_view(*file->content), text) << c.path;
  }
}

// Here .json inside a directory is accepted, although the listing leaves it out. All files hold
// the same text, so one expected content serves for the accepted paths.
TEST(ElementJsonFile, FromPathAcceptsOnlyRegularJsonFiles) {
  const TempDir tmp;
  const std::string text = R"({"string":[{"name":"a","value":"x"}]})";
  tmp.write("string.json", text);
  tmp.write(".json", text);
  tmp.write("STRING.JSON", text);
  tmp.write("data.json5", text);
  tmp.write("jsonx", text);
  tmp.mkdir("x.json");
  const AcceptCase cases[] = {
      {tmp / "string.json", true},
      {tmp / ".json", true},
      {tmp / "./string.json", true},
      {tmp / "STRING.JSON", false},
      {tmp / "data.json5", false},
      {tmp / "jsonx", false},
      {tmp / "x.json", false},
      {tmp / "missing.json", false},
      {".json", false},
      {"json", false},
      {"", false},
  };
  expectAccepted(cases, text);
}

TEST(ElementJsonFile, FromPathFollowsLinksAndRefusesFifos) {
  const TempDir tmp;
  const std::string text = R"({"string":[{"name":"a","value":"x"}]})";
  tmp.write("string.json", text);
  std::filesystem::create_symlink(tmp.native("string.json"), tmp.native("link.json"));
  // The target is never created, so following this link leads nowhere and the path is refused.
  std::filesystem::create_symlink(tmp.native("gone.json"), tmp.native("dangling.json"));
  ASSERT_TRUE(tmp.fifo("pipe.json"));
  const AcceptCase cases[] = {
      {tmp / "link.json", true},
      {tmp / "dangling.json", false},
      {tmp / "pipe.json", false},
  };
  expectAccepted(cases, text);
}

// 0xFC cannot occur in UTF-8, and E6 96 begins a three-byte character whose last byte is missing;
// either one empties the whole content, not just the bad part. A byte order mark is valid UTF-8
// and stays in the content.
TEST(ElementJsonFile, UnreadableOrNonUtf8ContentIsEmpty) {
  const TempDir tmp;
  struct Case {
    std::string name;
    std::string bytes;
    std::string content;
  };
  const Case cases[] = {
      {"latin1.json",
       "{\"s\":\"Gr\xFC\xDF"
       "e\"}",
       ""},
      {"truncated.json", "{\"s\":\"\xE6\x96\"}", ""},
      {"empty.json", "", ""},
      {"bom.json", "\xEF\xBB\xBF{}", "\xEF\xBB\xBF{}"},
  };
  for (const Case& c : cases) {
    const std::optional<ElementJsonFile> file =
        ElementJsonFile::fromPath(tmp.write(c.name, c.bytes));
    ASSERT_TRUE(file.has_value()) << c.name;
    EXPECT_EQ(std::string_view(*file->content), c.content) << c.name;
  }
  const testing::Unreadable locked(tmp.write("locked.json", "{}"));
  // Some users, such as root on POSIX systems, can read a file whatever its mode, so the check
  // depends on the lock having taken hold.
  if (locked.held()) {
    const std::optional<ElementJsonFile> file = ElementJsonFile::fromPath(tmp / "locked.json");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*file->content, "");
  }
}

// A path a listing gave is read without a test before: for every kind of entry the outcome is
// fromPath's.
TEST(ElementJsonFile, FromListedPathDecidesAsFromPath) {
  const TempDir tmp;
  tmp.write("string.json", R"({"string":[]})");
  tmp.write("latin1.json", "{\"s\":\"\xFC\"}");
  tmp.mkdir("x.json");
  const testing::Unreadable locked(tmp.write("locked.json", "{}"));
  // locked.json needs no check of held() here: both ways of loading meet the same file in the same
  // state, and only their agreement is tested.
  std::vector<const char*> names = {"string.json", "latin1.json", "x.json", "locked.json",
                                    "missing.json"};
#ifndef _WIN32
  // Names that differ only in case, links and FIFOs as POSIX has them (the emulated Windows
  // runs make no links, and there one name stands for both cases).
  tmp.write("STRING.JSON", "{}");
  std::filesystem::create_symlink(tmp.native("string.json"), tmp.native("link.json"));
  std::filesystem::create_symlink(tmp.native("gone.json"), tmp.native("dangling.json"));
  ASSERT_TRUE(tmp.fifo("pipe.json"));
  names.insert(names.end(), {"STRING.JSON", "link.json", "dangling.json", "pipe.json"});
#endif
  for (const char* name : names) {
    const std::optional<ElementJsonFile> expected = ElementJsonFile::fromPath(tmp / name);
    const std::optional<ElementJsonFile> listed = ElementJsonFile::fromListedPath(tmp / name);
    // Has to come first: after it, a present listed file means that expected can be dereferenced
    // too.
    ASSERT_EQ(listed.has_value(), expected.has_value()) << name;
    if (!listed) continue;
    EXPECT_EQ(*listed->content, *expected->content) << name;
    EXPECT_EQ(listed->contentRead, expected->contentRead) << name;
  }
}

// References found in the old text keep sharing it, so a reload must never change it.
TEST(ElementJsonFile, ReloadLeavesTheOldTextAsItWas) {
  const TempDir tmp;
  const std::string path = tmp.write("string.json", "old");
  std::optional<ElementJsonFile> file = ElementJsonFile::fromPath(path);
  ASSERT_TRUE(file.has_value());
  // A second owner of the first text, as a reference found in it would be.
  const std::shared_ptr<const utils::fs::FileText> before = file->content;
  tmp.write("string.json", "new text");
  // The content was read when the file was loaded, so a later write to disk does not show until
  // reload is called.
  EXPECT_EQ(*file->content, "old");
  file->reload(path);
  EXPECT_EQ(*file->content, "new text");
  EXPECT_EQ(*before, "old");
  std::filesystem::remove(tmp.native("string.json"));
  file->reload(path);
  // After the file is gone the content is an empty text and not a null pointer, so callers can go
  // on dereferencing it.
  ASSERT_NE(file->content, nullptr);
  EXPECT_EQ(*file->content, "");
  EXPECT_EQ(*before, "old");
}

}  // namespace
}  // namespace quorvel::files
