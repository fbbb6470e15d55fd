// The Linux backend's own part: listings read with getdents64 and kept as the kernel's
// records, leaf directories told by their link counts, and faulting memory in with madvise.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix_types.h"

namespace quorvel::platform {

namespace {

// Room offered to each getdents64 call; most directories are read in one call.
constexpr std::size_t kListingChunk = 32 * 1024;

// The longest record getdents64 can write: its header, a name of NAME_MAX bytes and a NUL,
// rounded up to 8 bytes.
constexpr std::size_t kLongestRecord =
    (offsetof(struct dirent64, d_name) + NAME_MAX + 1 + 7) & ~std::size_t{7};

// Offsets that mark the end of a directory where the last record of a read carries them:
// ext4's hashed listings (its default) carry the 64-bit one, tmpfs the 32-bit one, and
// before the end no entry of theirs can carry either.
constexpr std::int64_t kEndOffsets[] = {INT64_MAX, INT32_MAX};

// Whether the `n` bytes of records at `records`, just read into room for kListingChunk,
// certainly end the directory, so that the read that would return nothing can be spared.
// Only when the read left room for one more record of any length and the last record's
// offset marks the end; a file system that ends a read early for another reason, or that
// marks no end, is read on until it returns nothing.
bool endsDirectory(const char* records, std::size_t n) noexcept {
  if (kListingChunk - n < kLongestRecord) return false;
  std::size_t at = 0;
  std::int64_t offset = 0;
  while (at < n) {
    std::uint16_t length;
    std::memcpy(&length, records + at + offsetof(struct dirent64, d_reclen), sizeof length);
    std::memcpy(&offset, records + at + offsetof(struct dirent64, d_off), sizeof offset);
    if (length == 0) return false;
    at += length;
  }
  for (const std::int64_t end : kEndOffsets) {
    if (offset == end) return true;
  }
  return false;
}

// The file systems whose directories have two links and one more for each subdirectory (its
// ".." entry), as statfs names them: ext2 to ext4, XFS, tmpfs. Others count otherwise (btrfs
// and overlayfs give a directory one link, some network and FUSE file systems any number).
constexpr decltype(statfs::f_type) kCountingSubdirectories[] = {0xEF53, 0x58465342, 0x01021994};

// Linux 5.14 and later; older systems refuse it, and are then not asked again.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

std::atomic<bool> populateUnsupported{false};

}  // namespace

void Listing::append(const Directory& directory) {
  if (!directory.isOpen()) return;
  const int fd = static_cast<int>(directory.handle_);
  for (;;) {
    char* tail = reserveTail(kListingChunk);
    const ssize_t n = ::getdents64(fd, tail, kListingChunk);
    if (n > 0) {
      commit(static_cast<std::size_t>(n));
      if (endsDirectory(tail, static_cast<std::size_t>(n))) return;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

LeafProbe::LeafProbe(const Directory& root) noexcept {
  if (!root.isOpen()) return;
  const int fd = static_cast<int>(root.handle_);
  struct statfs system;
  struct stat st;
  if (::fstatfs(fd, &system) != 0 || ::fstat(fd, &st) != 0) return;
  for (const auto type : kCountingSubdirectories) {
    if (system.f_type == type) {
      device_ = st.st_dev;
      countsSubdirectories_ = true;
    }
  }
}

bool LeafProbe::holdsNeither(const Directory& parent, const char* name,
                             const char* entry) const noexcept {
  if (!countsSubdirectories_ || !parent.isOpen()) return false;
  const int fd = static_cast<int>(parent.handle_);
  struct stat st;
  // Another device may be another file system, mounted here.
  if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_nlink != 2 || st.st_dev != device_) {
    return false;
  }
  char path[2 * (NAME_MAX + 1)];
  const std::size_t nameLength = std::strlen(name);
  const std::size_t entryLength = std::strlen(entry);
  if (nameLength + 1 + entryLength + 1 > sizeof path) return false;
  std::memcpy(path, name, nameLength);
  path[nameLength] = '/';
  std::memcpy(path + nameLength + 1, entry, entryLength + 1);
  // Only a lookup that finds no such name shows it absent, also where names are compared
  // without case; anything else (found, or not searchable) leaves it to a listing.
  return ::fstatat(fd, path, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

Listing::Entry Listing::at(std::size_t offset) const noexcept {
  const char* p = data_.get() + offset;
  std::uint16_t length;
  std::memcpy(&length, p + offsetof(struct dirent64, d_reclen), sizeof length);
  unsigned char type;
  std::memcpy(&type, p + offsetof(struct dirent64, d_type), sizeof type);
  const char* name = p + offsetof(struct dirent64, d_name);
  const std::size_t room = length - offsetof(struct dirent64, d_name);
  return {std::string_view(name, ::strnlen(name, room)), typeOfDirent(type), offset + length};
}

void prefault(void* begin, std::size_t size) noexcept {
  if (populateUnsupported.load(std::memory_order_relaxed)) return;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + size) & ~(page - 1);
  if (last <= first) return;
  if (::madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite) != 0 &&
      errno == EINVAL) {
    populateUnsupported.store(true, std::memory_order_relaxed);
  }
}

}  // namespace quorvel::platform
