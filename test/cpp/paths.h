// The tests' paths in the module's form (on Windows `/C:/...`, which the core takes but the
// system's own calls do not) and in the system's own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/windows_path.h"

namespace quorvel::testing {

// Whether the system opens a file by a name that differs from its own in case only (Windows;
// macOS by default too, but its tests run on case-sensitive systems here).
#ifdef _WIN32
inline constexpr bool kOpeningIgnoresCase = true;
#else
inline constexpr bool kOpeningIgnoresCase = false;
#endif

// The path the system's own calls take for a path in the module's form.
inline std::filesystem::path native(const std::string& path) {
#ifdef _WIN32
  // Without the extended-length prefix, which std::filesystem takes for a root of its own.
  const std::optional<std::u16string> wide = platform::windows_path::toNative(path);
  if (!wide) {
    ADD_FAILURE() << "no Windows path for " << path;
    return {};
  }
  return std::filesystem::path(std::wstring(wide->begin() + 4, wide->end()));
#else
  return std::filesystem::path(path);
#endif
}

// The module's form of an absolute path of the system's.
inline std::string modulePath(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string bytes = path.generic_u8string();
  std::string out(1, '/');
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return out;
#else
  return path.string();
#endif
}

// The last component of a path of the system's, as the module's bytes.
inline std::string nameOf(const std::filesystem::path& path) {
  const std::u8string bytes = path.filename().u8string();
  return std::string(bytes.begin(), bytes.end());
}

// The copies of the test data, in the module's form.
inline std::string testData(std::string_view relative) {
  return modulePath(std::filesystem::path(QUORVEL_TESTDATA_DIR)) + "/" + std::string(relative);
}

}  // namespace quorvel::testing
