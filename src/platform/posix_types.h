// @brief Pieces the POSIX backends share (a private header of the platform layer).
#pragma once

#include <dirent.h>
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

// The type a directory entry's d_type names; Unknown where the file system does not say.
inline EntryType typeOfDirent(unsigned char type) noexcept {
  switch (type) {
    case DT_DIR:
      return EntryType::Directory;
    case DT_REG:
      return EntryType::Regular;
    case DT_LNK:
      return EntryType::Symlink;
    case DT_UNKNOWN:
      return EntryType::Unknown;
    default:
      return EntryType::Other;
  }
}

}  // namespace quorvel::platform
