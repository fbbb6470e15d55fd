#include "utils/fs/file_system.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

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
    EXPECT_EQ(readTextFile(path), bytes) << size;
  }
}

// Files of the kernel's own report no size but have content.
TEST(ReadTextFile, ReadsFilesThatReportNoSize) {
  const std::string status = readTextFile("/proc/self/status");
  EXPECT_TRUE(status.starts_with("Name:")) << status.substr(0, 40);
  EXPECT_NE(status.find("VmPeak"), std::string::npos);
}

TEST(ReadTextFile, GivesTheEmptyTextForWhatIsNoReadableTextFile) {
  const testing::TempDir dir;
  EXPECT_EQ(readTextFile(dir / "missing"), "");
  EXPECT_EQ(readTextFile(dir.path()), "");
  EXPECT_EQ(readTextFile("/dev/zero"), "");
  EXPECT_EQ(readTextFile(dir.write("bad", "ok \xFF")), "");
}

}  // namespace
}  // namespace quorvel::utils::fs
