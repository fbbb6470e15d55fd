#include "project/workspace_walk.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "utils/fs/file_system.h"

namespace quorvel::project {
namespace {

using quorvel::testing::TempDir;
namespace fs = std::filesystem;

constexpr const char* kProfile = "build-profile.json5";

std::set<std::string> walkSet(const std::string& root) {
  const std::vector<std::string> found = walkWorkspace(root);
  return {found.begin(), found.end()};
}

TEST(WorkspaceWalk, ExclusionComparesEachNameExactly) {
  struct Case {
    const char* dir;
    bool found;
  };
  const Case cases[] = {
      {".cache/p", false},
      {"node_modules/p", false},
      {"oh_modules/p", false},
      {"a/.preview/p", false},
      {"a/node_modules", false},
      {"nodemodules/p", true},
      {"Node_Modules/p", true},
      {"a.b/p", true},
      {"oh_modules2/p", true},
#ifndef _WIN32
      // Windows drops a trailing dot from the names it makes.
      {"p.", true},
#endif
  };
  // Each case in a directory of its own: on Windows Node_Modules is node_modules.
  TempDir tmp;
  std::set<std::string> expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string dir = "case" + std::to_string(i) + "/" + cases[i].dir;
    tmp.write(dir + "/" + kProfile, "{}");
    if (cases[i].found) expected.insert(tmp / dir);
  }
  EXPECT_EQ(walkSet(tmp.path()), expected);
}

TEST(WorkspaceWalk, RootComponentsAreTestedToo) {
  TempDir tmp;
  for (const char* dir : {".ws", "node_modules", "oh_modules", "ws"}) {
    tmp.write(std::string(dir) + "/" + kProfile, "{}");
  }
  EXPECT_TRUE(walkWorkspace(tmp / ".ws").empty());
  EXPECT_TRUE(walkWorkspace(tmp / "node_modules").empty());
  EXPECT_TRUE(walkWorkspace(tmp / "oh_modules").empty());
  EXPECT_TRUE(walkWorkspace(tmp / "ws/.").empty());
  EXPECT_TRUE(walkWorkspace(tmp / "ws/../ws").empty());
  // Trailing separators of the root do not end up in the paths.
  EXPECT_EQ(walkWorkspace(tmp / "ws//"), std::vector<std::string>{tmp / "ws"});
  EXPECT_EQ(walkWorkspace(tmp / "ws"), std::vector<std::string>{tmp / "ws"});
}

TEST(WorkspaceWalk, NamesThatAreNotUtf8AreKeptAndNeverExcluded) {
  TempDir tmp;
  // ".\xFF" begins with '.', but only names that are valid UTF-8 are tested.
  const std::string names[] = {"a\xFF", ".\xFF", "\xC3(b"};
  std::set<std::string> expected;
  for (const std::string& name : names) {
    tmp.write(name + "/" + kProfile, "{}");
    expected.insert(tmp / name);
  }
  EXPECT_EQ(walkSet(tmp.path()), expected);
  EXPECT_EQ(walkWorkspace(tmp / ".\xFF"), std::vector<std::string>{tmp / ".\xFF"});
}

TEST(WorkspaceWalk, LinksBelowTheRootAreNotFollowed) {
  TempDir tmp;
  tmp.write(std::string("real/") + kProfile, "{}");
  tmp.write(std::string("real/sub/") + kProfile, "{}");
  tmp.mkdir("ws/linked-file");
  fs::create_directory_symlink(tmp.native("real"), tmp.native("ws/linked-dir"));
  fs::create_symlink(tmp.native("real/build-profile.json5"),
                     tmp.native("ws/linked-file/build-profile.json5"));
  tmp.mkdir("ws/dir-named-profile/build-profile.json5");
  tmp.write(std::string("ws/dir-named-profile/build-profile.json5/inner/") + kProfile, "{}");
  tmp.write("ws/other/Build-Profile.json5", "{}");
  tmp.write("ws/other/build-profile.json", "{}");

  EXPECT_EQ(walkWorkspace(tmp / "ws"),
            std::vector<std::string>{tmp / "ws/dir-named-profile/build-profile.json5/inner"});

  // The root itself is followed, and the paths keep the link's name.
  fs::create_directory_symlink(tmp.native("real"), tmp.native("root-link"));
  EXPECT_EQ(walkSet(tmp / "root-link"),
            (std::set<std::string>{tmp / "root-link", tmp / "root-link/sub"}));
}

TEST(WorkspaceWalk, RootThatIsAFile) {
  TempDir tmp;
  const std::string profile = tmp.write(std::string("p/") + kProfile, "{}");
  const std::string other = tmp.write("p/other.json5", "{}");
  EXPECT_EQ(walkWorkspace(profile), std::vector<std::string>{tmp / "p"});
  EXPECT_TRUE(walkWorkspace(other).empty());
  // A path through a file names nothing.
  EXPECT_TRUE(walkWorkspace(profile + "/").empty());
}

TEST(WorkspaceWalk, NothingForMissingOrEmptyRoots) {
  TempDir tmp;
  EXPECT_TRUE(walkWorkspace("").empty());
  EXPECT_TRUE(walkWorkspace(tmp / "missing").empty());
  EXPECT_TRUE(walkWorkspace(tmp.path()).empty());
}

#ifndef _WIN32
// FIFOs and sockets, which Windows does not have.
TEST(WorkspaceWalk, SpecialFilesAreNeitherOpenedNorTaken) {
  TempDir tmp;
  tmp.mkdir("fifo");
  tmp.mkdir("sock");
  ASSERT_EQ(::mkfifo((tmp / "fifo/build-profile.json5").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((tmp / "fifo/pipe").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = tmp / "sock/build-profile.json5";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  tmp.write(std::string("ok/") + kProfile, "{}");

  EXPECT_EQ(walkWorkspace(tmp.path()), std::vector<std::string>{tmp / "ok"});
  ::close(sock);
}
#endif

TEST(WorkspaceWalk, UnreadableDirectoryContributesNothing) {
  TempDir tmp;
  tmp.write(std::string("locked/p/") + kProfile, "{}");
  tmp.write(std::string("open/") + kProfile, "{}");
  const testing::Unreadable locked(tmp / "locked");
  if (!locked.held()) GTEST_SKIP() << "permissions do not bind root";
  EXPECT_EQ(walkWorkspace(tmp.path()), std::vector<std::string>{tmp / "open"});
}

// Depth-first pre-order over the system's listing order, by the plainest means.
void referenceWalk(const std::string& dir, std::vector<std::string>& found) {
  utils::fs::DirectoryListing listing(dir);
  utils::fs::DirectoryListing::Entry entry;
  while (listing.next(entry)) {
    const std::string name(entry.name);
    if (name[0] == '.' || name == "node_modules" || name == "oh_modules") continue;
    if (entry.type == utils::fs::EntryType::Regular && name == kProfile) found.push_back(dir);
    if (entry.type == utils::fs::EntryType::Directory) referenceWalk(dir + "/" + name, found);
  }
}

TEST(WorkspaceWalk, OrderIsDepthFirstPreOrderOfTheListing) {
  TempDir tmp;
  // Enough names per directory that the listing order is not the creation order.
  for (int a = 0; a < 12; ++a) {
    const std::string top = std::to_string(a) + "d";
    if (a % 3 == 0) tmp.write(top + "/" + kProfile, "{}");
    for (int b = 0; b < 6; ++b) {
      const std::string mid = top + "/" + std::to_string(b) + "e";
      if ((a + b) % 2 == 0) tmp.write(mid + "/" + kProfile, "{}");
      tmp.write(mid + "/f/" + kProfile, "{}");
      tmp.write(mid + "/file.txt", "x");
    }
  }
  tmp.write(kProfile, "{}");
  std::vector<std::string> expected;
  referenceWalk(tmp.path(), expected);
  ASSERT_GT(expected.size(), 50u);
  EXPECT_EQ(walkWorkspace(tmp.path()), expected);
}

// Directories without subdirectories, which the walk may judge without listing them, of
// every kind that decides what a listing would find: the walk must find what listing each
// directory finds.
TEST(WorkspaceWalk, DirectoriesWithoutSubdirectoriesGiveWhatTheirListingsGive) {
  TempDir tmp;
  tmp.mkdir("empty");
  tmp.write("files/a.ets", "");
  tmp.write("files/b.json", "");
  tmp.write(std::string("profile/") + kProfile, "{}");
  tmp.write(std::string("profile-among-files/") + kProfile, "{}");
  tmp.write("profile-among-files/a.ets", "");
  tmp.write("other-case/Build-Profile.json5", "{}");
  tmp.write("longer-name/build-profile.json5.bak", "{}");
  tmp.write(std::string("real/") + kProfile, "{}");
  tmp.write(std::string("hidden-below/.cache/") + kProfile, "{}");
  tmp.write(std::string("profile-directory/") + kProfile + "/" + kProfile, "{}");
  tmp.write(std::string("deeper/one/two/") + kProfile, "{}");
#ifndef _WIN32
  // Links, FIFOs and permissions as POSIX has them (the emulated Windows runs make no links).
  tmp.mkdir("linked-profile");
  fs::create_symlink(tmp.native(std::string("real/") + kProfile),
                     tmp.native(std::string("linked-profile/") + kProfile));
  tmp.mkdir("linked-directory");
  fs::create_directory_symlink(tmp.native("real"), tmp.native("linked-directory/inner"));
  // The longest name (too long for the Windows calls the test makes files with).
  const std::string nameMax(255, 'x');
  tmp.write(nameMax + "/" + kProfile, "{}");
  tmp.mkdir("fifo");
  ASSERT_EQ(::mkfifo((tmp / "fifo/" + kProfile).c_str(), 0600), 0);
  // Listable but not searchable, and searchable but not listable (when permissions bind).
  tmp.write(std::string("list-only/") + kProfile, "{}");
  tmp.write(std::string("search-only/") + kProfile, "{}");
  ASSERT_EQ(::chmod((tmp / "list-only").c_str(), 0600), 0);
  ASSERT_EQ(::chmod((tmp / "search-only").c_str(), 0300), 0);
#endif

  std::vector<std::string> expected;
  referenceWalk(tmp.path(), expected);
  const std::vector<std::string> found = walkWorkspace(tmp.path());
#ifndef _WIN32
  ::chmod((tmp / "list-only").c_str(), 0700);
  ::chmod((tmp / "search-only").c_str(), 0700);
#endif
  EXPECT_EQ(found, expected);
  for (const char* dir : {"profile", "profile-among-files", "real",
                          "profile-directory/build-profile.json5", "deeper/one/two"}) {
    EXPECT_NE(std::find(found.begin(), found.end(), tmp / dir), found.end()) << dir;
  }
#ifndef _WIN32
  EXPECT_NE(std::find(found.begin(), found.end(), tmp / nameMax), found.end());
#endif
}

#ifndef _WIN32
// Descriptor limits and thread stacks as POSIX sets them.
// Runs `work` on a thread whose stack is far too small for one frame per level of a deep
// tree, with the descriptor limit lowered far below that tree's depth.
void runConstrained(const std::function<void()>& work) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 200;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setstacksize(&attributes, 128 * 1024);
  pthread_t thread;
  auto trampoline = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  const int created =
      ::pthread_create(&thread, &attributes, trampoline, const_cast<std::function<void()>*>(&work));
  ::pthread_attr_destroy(&attributes);
  if (created == 0) ::pthread_join(thread, nullptr);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_EQ(created, 0);
}

// Makes `relative` (many components) below `dirFd` one level at a time, since the whole
// path may be longer than the system accepts in one call; returns its descriptor.
int makeDirectories(int dirFd, const std::string& relative) {
  int current = ::dup(dirFd);
  std::size_t i = 0;
  while (current >= 0 && i < relative.size()) {
    std::size_t end = relative.find('/', i);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(i, end - i);
    ::mkdirat(current, name.c_str(), 0700);
    const int next = ::openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(current);
    current = next;
    i = end + 1;
  }
  return current;
}

void touch(int dirFd, const char* name) {
  const int fd = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
}

// Removes the tree below `dirFd` holding one descriptor at a time: down to a leaf, then
// back up through "..", removing each emptied directory.
void removeTree(int dirFd) {
  int current = ::dup(dirFd);
  int depth = 0;
  while (depth >= 0) {
    std::string child;
    bool isDirectory = false;
    {
      DIR* dir = ::fdopendir(::dup(current));
      ::rewinddir(dir);
      while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        child = name;
        isDirectory = d->d_type == DT_DIR;
        break;
      }
      ::closedir(dir);
    }
    if (!child.empty() && !isDirectory) {
      ::unlinkat(current, child.c_str(), 0);
    } else if (!child.empty()) {
      const int next = ::openat(current, child.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (next < 0) break;
      ::close(current);
      current = next;
      ++depth;
    } else {
      if (depth == 0) break;
      const int up = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(current);
      current = up;
      --depth;
      // The emptied directory is the only one left that can be removed.
      DIR* dir = ::fdopendir(::dup(current));
      while (const dirent* d = ::readdir(dir)) {
        if (d->d_type == DT_DIR && std::strcmp(d->d_name, ".") != 0 &&
            std::strcmp(d->d_name, "..") != 0 &&
            ::unlinkat(current, d->d_name, AT_REMOVEDIR) == 0) {
          break;
        }
      }
      ::closedir(dir);
    }
  }
  ::close(current);
}

TEST(WorkspaceWalk, DeepTreesNeedNeitherStackNorDescriptorsPerLevel) {
  // 3000 levels: the path is far longer than PATH_MAX; at the bottom three branches deeper
  // than the descriptors the walk keeps, so entering the later ones reopens their parent.
  TempDir tmp;
  const int root = ::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(root, 0);
  std::set<std::string> expected;
  std::string chain;
  for (int level = 1; level <= 3000; ++level) {
    chain += chain.empty() ? "d" : "/d";
    if (level == 1 || level == 64 || level == 65 || level == 2999) {
      const int fd = makeDirectories(root, chain);
      ASSERT_GE(fd, 0);
      touch(fd, kProfile);
      ::close(fd);
      expected.insert(tmp / chain);
    }
  }
  for (const char* branch : {"a", "b", "c"}) {
    std::string dir = chain + "/" + branch;
    for (int i = 0; i < 150; ++i) dir += "/m";
    const int fd = makeDirectories(root, dir);
    ASSERT_GE(fd, 0);
    touch(fd, kProfile);
    ::close(fd);
    expected.insert(tmp / dir);
  }

  std::vector<std::string> found;
  runConstrained([&] { found = walkWorkspace(tmp.path()); });
  removeTree(root);
  ::close(root);
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
}
#endif

std::string numbered(std::string stem, int n) {
  stem.append(std::to_string(n));
  return stem;
}

TEST(WorkspaceWalk, TreeChangedDuringTheWalk) {
  // Whatever the other side does, the walk ends, and every path it reports is one that
  // existed at some moment.
  TempDir tmp;
  for (int a = 0; a < 60; ++a) {
    const std::string top = numbered("w", a);
    tmp.write(top + "/" + kProfile, "{}");
    for (int b = 0; b < 8; ++b) tmp.write(top + numbered("/s", b) + "/x/" + kProfile, "{}");
  }
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    for (int i = 0; !stop.load(); i = (i + 1) % 60) {
      const fs::path from = tmp.native(numbered("w", i));
      const fs::path to = tmp.native(numbered("moved", i));
      // Failures are part of the churn: the walk may hold a directory open on Windows.
      std::error_code ignored;
      fs::rename(from, to, ignored);
      fs::rename(to, from, ignored);
      fs::create_directory(from / "scratch", ignored);
      fs::remove(from / "scratch", ignored);
    }
  });
  for (int round = 0; round < 20; ++round) {
    for (const std::string& dir : walkWorkspace(tmp.path())) {
      EXPECT_EQ(dir.rfind(tmp.path(), 0), 0u) << dir;
      EXPECT_EQ(dir.find("scratch"), std::string::npos) << dir;
    }
  }
  stop.store(true);
  churn.join();
}

}  // namespace
}  // namespace quorvel::project
