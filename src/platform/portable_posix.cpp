// The portable POSIX backend's own part (macOS, the BSDs; built on Linux with the CMake
// option QUORVEL_PORTABLE_POSIX): listings through fdopendir and readdir.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix_types.h"

namespace quorvel::platform {

void Listing::append(const Directory& directory) {
  if (!directory.isOpen()) return;
  // fdopendir takes the descriptor it is given; the directory keeps its own.
  const int fd = ::fcntl(static_cast<int>(directory.handle_), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir))
    appendRecord(entry->d_name, typeOfDirent(entry->d_type));
  ::closedir(dir);
}

// Where the link counts of directories mean what they do on Linux is not known here.
LeafProbe::LeafProbe(const Directory&) noexcept {}

bool LeafProbe::holdsNeither(const Directory&, const char*, const char*) const noexcept {
  return false;
}

void prefault(void*, std::size_t) noexcept {}

}  // namespace quorvel::platform
