// The platform layer on this system's backend (Linux, portable POSIX when the suite is built
// with QUORVEL_PORTABLE_POSIX, or Windows).
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"

namespace quorvel::platform {
namespace {

using quorvel::testing::TempDir;

// Gives the types just as the listing reports them, so a value may be Unknown; typesOf() fills
// those in. Because an open directory can be listed only once, a second call on the same object
// gives an empty map.
std::map<std::string, EntryType> entriesOf(const Directory& directory) {
  Listing listing;
  listing.append(directory);
  std::map<std::string, EntryType> entries;
  // Entries are found by offset, not by count: `next` is where the following entry starts, and the
  // walk ends when it reaches size().
  for (std::size_t at = 0; at < listing.size();) {
    const Listing::Entry entry = listing.at(at);
    if (entry.name != "." && entry.name != "..") {
      // emplace() reports false for a name already in the map, so an entry listed twice fails here
      // instead of vanishing into the map.
      EXPECT_TRUE(entries.emplace(entry.name, entry.type).second) << entry.name;
    }
    at = entry.next;
  }
  return entries;
}

// Types the listing could not give are looked up, as every caller does.
EntryType resolved(const Directory& directory, const std::string& name, EntryType type) {
  return type == EntryType::Unknown ? directory.entryType(name.c_str()) : type;
}

std::map<std::string, EntryType> typesOf(const Directory& directory) {
  std::map<std::string, EntryType> types;
  for (const auto& [name, type] : entriesOf(directory)) {
    types[name] = resolved(directory, name, type);
  }
  return types;
}

TEST(Platform, ListsEveryEntryWithItsType) {
  const TempDir tmp;
  tmp.write("file.json", "{}");
  tmp.mkdir("dir/inner");
  tmp.write("\xE4\xB8\xAD \xF0\x9F\x8C\xA7", "");

  const Directory directory = Directory::open(tmp.path());
  ASSERT_TRUE(directory.isOpen());
  // "inner" is not expected, because a listing covers one level only.
  const std::map<std::string, EntryType> expected = {
      {"file.json", EntryType::Regular},
      {"dir", EntryType::Directory},
      {"\xE4\xB8\xAD \xF0\x9F\x8C\xA7", EntryType::Regular},
  };
  EXPECT_EQ(typesOf(directory), expected);

  EXPECT_TRUE(directory.openChild("dir").isOpen());
  // The child is opened afresh, and the temporary stays open until the end of the full expression,
  // long enough to be listed.
  EXPECT_EQ(entriesOf(directory.openChild("dir")).count("inner"), 1u);
  for (const char* refused : {"file.json", "missing"}) {
    EXPECT_FALSE(directory.openChild(refused).isOpen()) << refused;
  }
  EXPECT_EQ(directory.entryType("missing"), EntryType::Unknown);
  EXPECT_EQ(directory.entryType("dir"), EntryType::Directory);
  EXPECT_FALSE(Directory::open(tmp / "file.json").isOpen());
  EXPECT_FALSE(Directory::open(tmp / "missing").isOpen());
}

TEST(Platform, ListsLinksFifosAndNamesThatAreNotUtf8AndNeverFollowsLinks) {
  const TempDir tmp;
  tmp.mkdir("dir/inner");
  // A relative target is resolved from the directory that holds the link, so this one leads to the
  // real "dir" and "nowhere" leads to nothing.
  std::filesystem::create_symlink("dir", tmp.native("link-to-dir"));
  std::filesystem::create_symlink("nowhere", tmp.native("dangling"));
  ASSERT_TRUE(tmp.fifo("fifo"));
  tmp.write("\xFF\xFE name", "");

  const Directory directory = Directory::open(tmp.path());
  ASSERT_TRUE(directory.isOpen());
  const std::map<std::string, EntryType> expected = {
      {"dir", EntryType::Directory},         {"link-to-dir", EntryType::Symlink},
      {"dangling", EntryType::Symlink},      {"fifo", EntryType::Other},
      {"\xFF\xFE name", EntryType::Regular},
  };
  EXPECT_EQ(typesOf(directory), expected);
  // "link-to-dir" is refused although its target is a directory: openChild() must not leave the
  // tree through a link.
  for (const char* refused : {"link-to-dir", "dangling", "fifo"}) {
    EXPECT_FALSE(directory.openChild(refused).isOpen()) << refused;
  }
  // The root itself is opened through a link.
  EXPECT_TRUE(Directory::open(tmp / "link-to-dir").isOpen());
}

TEST(Platform, KeepsTheListingsOfSeveralDirectoriesOneAfterTheOther) {
  const TempDir tmp;
  // Long names, so that one listing takes several reads of the system's records.
  const std::string padding(200, 'n');
  for (int i = 0; i < 600; ++i) tmp.write("big/" + std::to_string(i) + padding, "");
  tmp.write("small/only", "");

  const Directory big = Directory::open(tmp / "big");
  const Directory small = Directory::open(tmp / "small");
  Listing listing;
  listing.append(small);
  // Appending leaves earlier entries in place, so this offset is both the end of the small listing
  // and the start of the big one.
  const std::size_t smallEnd = listing.size();
  listing.append(big);
  std::size_t named = 0;
  for (std::size_t at = smallEnd; at < listing.size(); at = listing.at(at).next) {
    // Adds 1 for each padded name; "." and ".." do not end with the padding and count as 0.
    named += listing.at(at).name.ends_with(padding);
  }
  EXPECT_EQ(named, 600u);
  // Cuts the big listing off at an entry boundary, after which a walk from 0 must meet the small
  // directory's entries alone.
  listing.truncate(smallEnd);
  std::size_t seen = 0;
  for (std::size_t at = 0; at < listing.size(); at = listing.at(at).next) {
    seen += listing.at(at).name == "only";
  }
  EXPECT_EQ(seen, 1u);
  // An open directory is listed once, on every backend alike.
  EXPECT_EQ(entriesOf(big).size(), 0u);
  EXPECT_EQ(entriesOf(Directory::open(tmp / "big")).size(), 600u);
}

// Every name, whatever the room its records leave in the reads that list them: the
// system's records are 24 bytes for "." and "..", and (19 + 101 + 7) / 8 * 8 = 120 for a
// name of 100 bytes, so 270 to 273 such names end the first read of 32 KiB with room for
// one more record of the longest name, with less, or not at all.
TEST(Platform, ListsTheSameNamesAsTheStandardLibraryAtEverySize) {
  struct SizeCase {
    int count;
    std::size_t nameLength;
  };
  // With 48 bytes for "." and "..", 270 names take 32,448 of 32,768 bytes and leave 320, while the
  // longest name, 255 bytes, needs 280. 271 names leave 200 and 272 leave 80, too little for
  // another record of 120, so the 273rd goes to a second read. 545 is 272 + 273, which fills two
  // reads.
  const SizeCase cases[] = {{0, 1},     {3, 1},     {270, 100}, {271, 100},
                            {272, 100}, {273, 100}, {545, 100}, {130, 200}};
  for (const SizeCase& c : cases) {
    const TempDir tmp;
    std::vector<std::string> expected;
    for (int i = 0; i < c.count; ++i) {
      std::string name = std::to_string(i);
      // The number comes first and the padding after it, so names stay distinct; no number here is
      // longer than its nameLength, so none is cut.
      name.resize(c.nameLength, 'n');
      tmp.write(name, "");
    }
    for (const auto& entry : std::filesystem::directory_iterator(tmp.native())) {
      expected.push_back(entry.path().filename().string());
    }
    std::vector<std::string> listed;
    for (const auto& [name, type] : entriesOf(Directory::open(tmp.path()))) listed.push_back(name);
    // directory_iterator gives no fixed order, while `listed` comes out of a std::map and is
    // already sorted by bytes.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected) << c.count << " names of " << c.nameLength << " bytes";
    // Compares with the number of files written as well, in case both listings miss the same name.
    EXPECT_EQ(listed.size(), static_cast<std::size_t>(c.count));
  }
}

TEST(Platform, TypeOfNamesWhatIsThere) {
  const TempDir tmp;
  tmp.write("file", "x");
  tmp.mkdir("dir");
  EXPECT_EQ(typeOf(tmp / "file"), EntryType::Regular);
  EXPECT_EQ(typeOf(tmp / "dir"), EntryType::Directory);
  EXPECT_EQ(typeOf(tmp / "dir/"), EntryType::Directory);
  EXPECT_EQ(typeOf(tmp / "missing"), EntryType::Unknown);
  // A path that goes on below a regular file names nothing, so it gives the same answer as a
  // missing one.
  EXPECT_EQ(typeOf(tmp / "file/below"), EntryType::Unknown);
}

TEST(Platform, TypeOfFollowsLinks) {
  const TempDir tmp;
  tmp.write("file", "x");
  tmp.mkdir("dir");
  std::filesystem::create_symlink("dir", tmp.native("to-dir"));
  std::filesystem::create_symlink("file", tmp.native("to-file"));
  // The link points to itself, so following it can never end at a file; the failure must come back
  // as Unknown.
  std::filesystem::create_symlink("loop", tmp.native("loop"));
  EXPECT_EQ(typeOf(tmp / "to-file"), EntryType::Regular);
  EXPECT_EQ(typeOf(tmp / "to-dir"), EntryType::Directory);
  EXPECT_EQ(typeOf(tmp / "loop"), EntryType::Unknown);
  EXPECT_EQ(typeOf("/dev/null"), EntryType::Other);
}

// The whole file through RegularFile, read in pieces of `piece` bytes.
std::pair<OpenResult, std::string> readWhole(const std::string& path, std::size_t piece) {
  RegularFile file;
  const OpenResult opened = file.open(path);
  std::string content;
  if (opened != OpenResult::Opened) return {opened, content};
  std::string buffer(piece, '\0');
  // Stops when a read fails or gives no bytes, and appends only the `got` bytes, since the rest of
  // the buffer may hold an earlier piece. In pieces of 3, "content" arrives as 3, 3 and 1 bytes if
  // each read fills its buffer.
  for (std::size_t got = 0; file.read(buffer.data(), piece, got) && got > 0;) {
    content.append(buffer, 0, got);
  }
  return {opened, content};
}

// `content` must be empty unless `result` is Opened, because readWhole() returns before reading in
// the other cases.
struct OpenCase {
  std::string path;
  OpenResult result;
  std::string content;
};

template <std::size_t N>
void expectOpened(const OpenCase (&cases)[N]) {
  for (const OpenCase& c : cases) {
    // 3 bytes force several reads for the longer contents, while 4096 take each of them in one.
    for (const std::size_t piece : {std::size_t{3}, std::size_t{4096}}) {
      EXPECT_EQ(readWhole(c.path, piece), std::make_pair(c.result, c.content)) << c.path;
    }
  }
}

TEST(Platform, OpensRegularFilesOnlyAndSaysWhyNot) {
  const TempDir tmp;
  const std::string file = tmp.write("file", "content");
  // held() chooses the expectation below: Failed with no content if the file really cannot be
  // read, otherwise Opened with its text.
  const testing::Unreadable locked(tmp.write("locked", "secret"));
  const OpenCase cases[] = {
      {file, OpenResult::Opened, "content"},
      {tmp.write("empty", ""), OpenResult::Opened, ""},
      {tmp / "missing", OpenResult::Missing, ""},
      {tmp / "file/below", OpenResult::Missing, ""},
      {tmp / "missing/below", OpenResult::Missing, ""},
      {tmp.path(), OpenResult::NotRegular, ""},
      {tmp / "locked", locked.held() ? OpenResult::Failed : OpenResult::Opened,
       locked.held() ? "" : "secret"},
  };
  expectOpened(cases);
  RegularFile sized;
  ASSERT_EQ(sized.open(file), OpenResult::Opened);
  EXPECT_EQ(sized.sizeHint(), 7u);
}

// On POSIX a plain blocking open of a FIFO waits for a writer, and there is none here, so a
// backend that opened it that way would hang the test. /dev/zero has no end, so accepting it would
// keep readWhole() reading forever.
TEST(Platform, OpensThroughLinksAndRefusesFifosAndDevices) {
  const TempDir tmp;
  tmp.write("file", "content");
  ASSERT_TRUE(tmp.fifo("fifo"));
  std::filesystem::create_symlink("file", tmp.native("link"));
  const OpenCase cases[] = {
      {tmp / "link", OpenResult::Opened, "content"},
      {tmp / "fifo", OpenResult::NotRegular, ""},
      {"/dev/zero", OpenResult::NotRegular, ""},
  };
  expectOpened(cases);
}

TEST(Platform, MappedPagesAreZeroedAndWritable) {
  // Small blocks, and large ones cut out at a huge-page boundary, of whole pages or not.
  const std::size_t sizes[] = {std::size_t{3} << 16, std::size_t{2} << 20,
                               (std::size_t{2} << 20) + 1, (std::size_t{5} << 20) - 4095};
  // The last two sizes each reach one byte into a final page: 5 MiB - 4095 is 1279 * 4096 + 1.
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    auto* pages = static_cast<unsigned char*>(mapPages(size));
    ASSERT_NE(pages, nullptr);
    prefault(pages, size);
    EXPECT_EQ(pages[size - 1], 0);
    // Written before the loop, whose bound leaves out the last byte. For 2 MiB + 1 that byte
    // starts its own page, and a loop that reached it would find this 1 instead of 0.
    pages[size - 1] = 1;
    for (std::size_t at = 0; at + 1 < size; at += 4096) {
      EXPECT_EQ(pages[at], 0);
      pages[at] = 1;
    }
    unmapPages(pages, size);
  }
}

// Covers allocatePages() and releasePages(), a pair apart from mapPages() and unmapPages(); a
// block goes back through its own pair, with the size it was requested with.
TEST(Platform, PagesAreZeroedAndWritable) {
  constexpr std::size_t kSize = std::size_t{2} << 20;
  auto* pages = static_cast<unsigned char*>(allocatePages(kSize));
  ASSERT_NE(pages, nullptr);
  prefault(pages, kSize);
  EXPECT_EQ(pages[0], 0);
  EXPECT_EQ(pages[kSize - 1], 0);
  pages[kSize / 2] = 7;
  EXPECT_EQ(pages[kSize / 2], 7);
  releasePages(pages, kSize);
}

}  // namespace
}  // namespace quorvel::platform
