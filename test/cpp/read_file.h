// Reading the test data: whole files as bytes, and the element files of the copied workspaces.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel::testing {

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every `element/*.json` of the real applications under test/data/workspaces, in a fixed order.
inline std::vector<std::filesystem::path> shippedElementFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(QUORVEL_TESTDATA_DIR) / "workspaces")) {
    const std::filesystem::path& path = item.path();
    if (item.is_regular_file() && path.extension() == ".json" &&
        path.parent_path().filename() == "element") {
      files.push_back(path);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace quorvel::testing
