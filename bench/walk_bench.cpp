// Times the workspace walk against find(1) doing the same pruned traversal, on a generated
// workspace of a few hundred thousand entries with large node_modules, oh_modules and dot
// folders beside the projects.
//
//   quorvel_walk_bench [benchmark flags] [TREE_DIR]
//
// With TREE_DIR the workspace is generated there once and kept for later runs; without it
// it is generated in a temporary folder and removed afterwards.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "project/workspace_walk.h"

namespace {

// The number is not padded: stem "module" with 3 gives "module3".
std::string numbered(std::string_view stem, int n) {
  std::string name(stem);
  name.append(std::to_string(n));
  return name;
}

// Every entry is made from a fixed recipe, so each run walks the same tree.
class TreeBuilder {
 public:
  // The root itself is not created here. It must exist before the first call, since mkdir makes
  // one level at a time.
  explicit TreeBuilder(std::string root) : path_(std::move(root)) {}

  // While the body runs, path_ names the new folder, so calls on the same builder inside it land
  // there. Cutting back to the saved length lets siblings follow and calls nest to any depth.
  void dir(const std::string& name, const auto& body) {
    const std::size_t length = path_.size();
    path_ += '/';
    path_ += name;
    ::mkdir(path_.c_str(), 0755);
    // The result of mkdir is not consulted, so a folder that already exists is counted and filled
    // like a new one.
    ++entries_;
    body();
    path_.resize(length);
  }
  void file(const std::string& name) {
    const std::size_t length = path_.size();
    path_ += '/';
    path_ += name;
    // Without O_EXCL or O_TRUNC a file that is already there is just opened again. Nothing is
    // written, so new files stay empty.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    ++entries_;
    path_.resize(length);
  }
  void files(const std::string& stem, int count, const std::string& suffix) {
    for (int i = 0; i < count; ++i) file(numbered(stem, i).append(suffix));
  }
  [[nodiscard]] long entries() const { return entries_; }

 private:
  // The folder currently being filled; dir and file leave it as they found it.
  std::string path_;
  long entries_ = 0;
};

// A package has 23 entries of its own: its folder, 2 files, lib with 12 and types with 6. Each
// level of depth adds a node_modules of three packages, so one package makes 93 entries at depth 1
// and 303 at depth 2.
void buildPackages(TreeBuilder& b, int packages, int depth) {
  for (int p = 0; p < packages; ++p) {
    b.dir(numbered("pkg", p), [&] {
      b.file("package.json");
      b.file("build-profile.json5");
      b.dir("lib", [&] { b.files("m", 12, ".js"); });
      b.dir("types", [&] { b.files("t", 6, ".d.ts"); });
      if (depth > 0) b.dir("node_modules", [&] { buildPackages(b, 3, depth - 1); });
    });
  }
}

// One module comes to 987 entries, of which 434 lie in oh_modules and .preview.
void buildModule(TreeBuilder& b, const std::string& name) {
  b.dir(name, [&] {
    b.file("build-profile.json5");
    b.file("oh-package.json5");
    b.dir("src", [&] {
      b.dir("main", [&] {
        b.file("module.json5");
        b.dir("ets", [&] {
          for (int d = 0; d < 8; ++d) {
            b.dir(numbered("feature", d), [&] { b.files("Page", 40, ".ets"); });
          }
        });
        b.dir("resources", [&] {
          for (const char* q : {"base", "zh_CN", "en_US", "dark", "rawfile"}) {
            b.dir(q, [&] {
              b.dir("element", [&] { b.files("e", 6, ".json"); });
              b.dir("media", [&] { b.files("icon", 30, ".png"); });
            });
          }
        });
      });
      b.dir("ohosTest", [&] { b.dir("ets", [&] { b.files("Test", 20, ".ets"); }); });
    });
    b.dir("oh_modules", [&] { buildPackages(b, 4, 1); });
    b.dir(".preview", [&] { b.files("cache", 60, ".bin"); });
  });
}

// Each project holds 12,292 entries and .git 2,625, which gives 494,305 in all for the 40
// projects.
long buildWorkspace(const std::string& root) {
  TreeBuilder b(root);
  for (int p = 0; p < 40; ++p) {
    b.dir(numbered("project", p), [&] {
      b.file("build-profile.json5");
      b.file("oh-package.json5");
      b.dir("AppScope", [&] { b.dir("resources", [&] { b.files("r", 10, ".json"); }); });
      for (int m = 0; m < 4; ++m) buildModule(b, numbered("module", m));
      b.dir("node_modules", [&] { buildPackages(b, 24, 2); });
      b.dir("oh_modules", [&] { buildPackages(b, 8, 1); });
      b.dir(".build-cache", [&] {
        for (int c = 0; c < 10; ++c) b.dir(numbered("c", c), [&] { b.files("f", 30, ""); });
      });
    });
  }
  b.dir(".git", [&] {
    for (int o = 0; o < 64; ++o) b.dir(numbered("o", o), [&] { b.files("x", 40, ""); });
  });
  return b.entries();
}

// Set by main before the benchmarks run; they are registered earlier, during static
// initialization, and so must read it only when called.
std::string& treeRoot() {
  static std::string root;
  return root;
}

void BM_WorkspaceWalk(benchmark::State& state) {
  std::size_t found = 0;
  for (auto _ : state) {
    const auto result = quorvel::project::walkWorkspace(treeRoot());
    found = result.size();
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["profiles"] = static_cast<double>(found);
}

void BM_FindPruned(benchmark::State& state) {
  // For a matching name -prune is true, so -print is skipped and the folder is not entered. The
  // inner quotes keep the shell from expanding the pattern.
  const std::string command = "find '" + treeRoot() +
                              "' \\( -name node_modules -o -name oh_modules -o -name '.*' \\) "
                              "-prune -o -print > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
  }
}

// Wall time is needed for a fair comparison, because find works in a child process whose CPU time
// is not charged to this one.
BENCHMARK(BM_WorkspaceWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindPruned)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken its own flags out of argv, so what remains is the tree folder.
  const bool keep = argc > 1;
  if (keep) {
    treeRoot() = argv[1];
  } else {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards pattern holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    treeRoot() = pattern;
  }
  const std::string marker = treeRoot() + "/.complete";
  if (!std::filesystem::exists(marker)) {
    std::filesystem::create_directories(treeRoot());
    const long entries = buildWorkspace(treeRoot());
    std::fprintf(stderr, "generated %ld entries in %s\n", entries, treeRoot().c_str());
    // Written last, so a generation that was interrupted leaves no marker and is run again next
    // time.
    if (keep) TreeBuilder(treeRoot()).file(".complete");
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!keep) std::filesystem::remove_all(treeRoot());
  return 0;
}
