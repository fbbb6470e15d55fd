// A scratch directory for one test, removed with everything in it when the test ends; its
// paths are in the module's form (see paths.h).
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "paths.h"

namespace quorvel::testing {

class TempDir {
 public:
  TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path dir = base / ("quorvel-" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(dir, error)) path_ = modulePath(dir);
    }
    if (path_.empty()) ADD_FAILURE() << "no scratch directory in " << base;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(native(), ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string operator/(std::string_view name) const {
    return path_ + "/" + std::string(name);
  }
  // What the system's own calls take for `name` below the directory.
  [[nodiscard]] std::filesystem::path native(std::string_view name = {}) const {
    return testing::native(name.empty() ? path_ : *this / name);
  }

  // Writes `bytes` to `name` below the directory, making the directories above it, and
  // returns the file's path.
  std::string write(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path file = native(name);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return *this / name;
  }

  std::string mkdir(std::string_view name) const {
    std::filesystem::create_directories(native(name));
    return *this / name;
  }

  // A FIFO at `name`; false where the system has none (Windows).
  [[nodiscard]] bool fifo(std::string_view name) const {
#ifdef _WIN32
    static_cast<void>(name);
    return false;
#else
    return ::mkfifo((*this / name).c_str(), 0600) == 0;
#endif
  }

 private:
  std::string path_;
};

// Makes a file or directory unreadable while it lives, as the system lets a test: on POSIX
// by taking every permission away (which does not bind root: then `held()` is false), on
// Windows by holding it open without sharing, as a program that keeps a file locked does.
class Unreadable {
 public:
  explicit Unreadable(const std::string& path) : path_(path) {
#ifdef _WIN32
    handle_ = ::CreateFileW(native(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    held_ = handle_ != INVALID_HANDLE_VALUE;
#else
    held_ = ::geteuid() != 0 && ::chmod(path.c_str(), 0) == 0;
#endif
  }
  ~Unreadable() {
#ifdef _WIN32
    if (held_) ::CloseHandle(handle_);
#else
    if (held_) ::chmod(path_.c_str(), 0700);
#endif
  }
  Unreadable(const Unreadable&) = delete;
  Unreadable& operator=(const Unreadable&) = delete;
  [[nodiscard]] bool held() const {
    return held_;
  }

 private:
  std::string path_;
  bool held_ = false;
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};

}  // namespace quorvel::testing
