// The walk shared between threads must give what the single-threaded walk gives, in the
// same order, whatever the shape of the tree and wherever the work is split.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "project/workspace_walk.h"
#include "temp_dir.h"

namespace quorvel::project {
namespace {

using quorvel::testing::TempDir;
namespace fs = std::filesystem;

constexpr const char* kProfile = "build-profile.json5";

std::string numbered(std::string stem, int n) {
  stem.append(std::to_string(n));
  return stem;
}

// Many profiles beside and between subdirectories, so the listing order interleaves them.
void wide(const TempDir& tmp) {
  for (int a = 0; a < 60; ++a) {
    const std::string top = numbered("w", a);
    if (a % 2 == 0) tmp.write(top + "/" + kProfile, "{}");
    for (int b = 0; b < 8; ++b) {
      const std::string mid = numbered(top + "/s", b);
      if ((a + b) % 3 != 0) tmp.write(mid + "/" + kProfile, "{}");
      tmp.write(mid + "/x/" + kProfile, "{}");
      tmp.mkdir(mid + "/empty");
    }
  }
  tmp.write(kProfile, "{}");
}

// A chain far deeper than one thread's share of descriptors, with a branch and a profile
// at every level, so work is split off at many depths and reopened from a handed-over root.
void deep(const TempDir& tmp) {
  std::string chain = "c";
  for (int level = 0; level < 120; ++level) {
    if (level % 3 == 0) tmp.write(chain + "/" + kProfile, "{}");
    tmp.write(numbered(chain + "/branch", level % 5) + "/leaf/" + kProfile, "{}");
    chain += "/n";
  }
  tmp.write(chain + "/" + kProfile, "{}");
}

// Excluded folders holding profiles at every level, links to directories, names that are
// not UTF-8 and files that are not regular, among directories that are walked.
void excluded(const TempDir& tmp) {
  for (int a = 0; a < 30; ++a) {
    const std::string top = numbered("e", a);
    for (const char* skip : {"node_modules", "oh_modules", ".cache"}) {
      tmp.write(top + "/" + skip + "/p/" + kProfile, "{}");
    }
    tmp.write(top + "/kept\xFF/" + kProfile, "{}");
    tmp.write(top + "/.\xFF/" + kProfile, "{}");
    tmp.write(top + "/m/" + kProfile, "{}");
    tmp.mkdir(top + "/m/build-profile.json5.d");
    fs::create_directory_symlink(tmp / (top + "/m"), tmp / (top + "/link"));
    ::mkfifo((tmp / (top + "/fifo")).c_str(), 0600);
    tmp.write(top + "/plain/" + kProfile + ".bak", "{}");
  }
}

TEST(WorkspaceWalkThreads, SameResultAndOrderAsOneThread) {
  struct Tree {
    const char* name;
    std::function<void(const TempDir&)> build;
  };
  const Tree trees[] = {{"wide", wide}, {"deep", deep}, {"excluded", excluded}};
  struct Split {
    unsigned threads;
    std::size_t parallelAfter;
  };
  const Split splits[] = {{2, 0}, {3, 1}, {4, 0}, {4, 7}, {8, 0}, {0, 128}};
  for (const Tree& tree : trees) {
    TempDir tmp;
    tree.build(tmp);
    const std::vector<std::string> alone = walkWorkspace(tmp.path(), {1, 0});
    ASSERT_GT(alone.size(), 30u) << tree.name;
    for (const Split& split : splits) {
      // Repeated, as where the work is split depends on how the threads happen to run.
      for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(walkWorkspace(tmp.path(), {split.threads, split.parallelAfter}), alone)
            << tree.name << " with " << split.threads << " threads after " << split.parallelAfter;
      }
    }
  }
}

TEST(WorkspaceWalkThreads, TreeChangedDuringTheWalk) {
  // Whatever the other side does, the walk ends, and every path it reports is one that
  // existed at some moment.
  TempDir tmp;
  wide(tmp);
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    for (int i = 0; !stop.load(); i = (i + 1) % 60) {
      const std::string from = tmp / numbered("w", i);
      const std::string to = tmp / numbered("moved", i);
      ::rename(from.c_str(), to.c_str());
      ::rename(to.c_str(), from.c_str());
      const std::string scratch = tmp / (numbered("w", i) + "/scratch");
      ::mkdir(scratch.c_str(), 0700);
      ::rmdir(scratch.c_str());
    }
  });
  for (int round = 0; round < 20; ++round) {
    for (const std::string& dir : walkWorkspace(tmp.path(), {4, 0})) {
      EXPECT_EQ(dir.rfind(tmp.path(), 0), 0u) << dir;
      EXPECT_EQ(dir.find("scratch"), std::string::npos) << dir;
    }
  }
  stop.store(true);
  churn.join();
}

}  // namespace
}  // namespace quorvel::project
