// @brief Pieces the POSIX backends share (a private header of the platform layer).
#pragma once

#include <sys/stat.h>

#include <cstddef>

#include "platform/platform.h"

namespace quorvel::platform {

inline EntryType typeOfMode(mode_t mode) noexcept {
  if (S_ISDIR(mode)) return EntryType::Directory;
  if (S_ISREG(mode)) return EntryType::Regular;
  if (S_ISLNK(mode)) return EntryType::Symlink;
  return EntryType::Other;
}

}  // namespace quorvel::platform
