// The Windows backend: wide-character Win32 calls on extended-length paths. Reparse points
// that stand for another path (symbolic links, junctions, mount points) are the links of
// this system: listings report them as such, descent never passes them, and only the calls
// that follow links go through them.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/per_thread.h"
#include "platform/platform.h"
#include "platform/windows_path.h"

namespace quorvel::platform {

namespace {

// Room for the records of one GetFileInformationByHandleEx call.
constexpr DWORD kListingChunk = 64 * 1024;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kLargestRead = DWORD{1} << 30;

const wchar_t* wide(const std::u16string& text) noexcept {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

class Handle {
 public:
  explicit Handle(HANDLE handle) noexcept : handle_(handle) {}
  ~Handle() {
    if (isOpen()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  [[nodiscard]] bool isOpen() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
  [[nodiscard]] HANDLE get() const noexcept { return handle_; }
  HANDLE release() noexcept { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

HANDLE openNative(const std::u16string& path, DWORD access, DWORD flags) noexcept {
  return ::CreateFileW(wide(path), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

// A reparse point that names another path; one whose tag is not known (wine reports none
// for the Unix links it shows as reparse points) counts as one too. Others, such as cloud
// placeholders, are what their attributes say.
bool isLinkTag(DWORD attributes, DWORD tag) noexcept {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (tag == 0 || IsReparseTagNameSurrogate(tag));
}

EntryType typeOfAttributes(DWORD attributes, DWORD tag) noexcept {
  if (isLinkTag(attributes, tag)) return EntryType::Symlink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryType::Directory;
  return EntryType::Regular;
}

EntryType typeOfHandle(HANDLE handle) noexcept {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return EntryType::Other;
  FILE_ATTRIBUTE_TAG_INFO info;
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
    return EntryType::Unknown;
  }
  return typeOfAttributes(info.FileAttributes, info.ReparseTag);
}

// The type of the directory entry at `path` itself, as a listing gives it: from the entry,
// not from a handle, since opening a handle without following a link is not always kept to
// (wine follows the Unix links it shows as reparse points). `path` names one entry: names
// from a listing hold no wildcard, which Windows names cannot.
EntryType typeOfEntry(const std::u16string& path) noexcept {
  WIN32_FIND_DATAW entry;
  const HANDLE search =
      ::FindFirstFileExW(wide(path), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return EntryType::Unknown;
  ::FindClose(search);
  // For a reparse point the first reserved field holds its tag.
  return typeOfAttributes(entry.dwFileAttributes, entry.dwReserved0);
}

std::optional<std::u16string> childPath(const std::u16string& parent, std::string_view name) {
  std::u16string path = parent;
  if (path.back() != u'\\') path.push_back(u'\\');
  const std::size_t start = path.size();
  if (!windows_path::appendUtf16(path, name)) return std::nullopt;
  // One component: nothing that Windows would read as a separator or a stream.
  if (path.size() == start || path.find_first_of(u"\\/:", start) != std::u16string::npos ||
      name == "." || name == "..") {
    return std::nullopt;
  }
  return path;
}

}  // namespace

EntryType typeOf(const std::string& path) noexcept {
  const std::optional<std::u16string> native = windows_path::toNative(path);
  if (!native) return EntryType::Unknown;
  const Handle handle(openNative(*native, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS));
  if (!handle.isOpen()) return EntryType::Unknown;
  return typeOfHandle(handle.get());
}

OpenResult RegularFile::open(const std::string& path) noexcept {
  close();
  const std::optional<std::u16string> native = windows_path::toNative(path);
  if (!native) return OpenResult::Missing;
  // Without backup semantics a directory does not open at all.
  Handle file(openNative(*native, GENERIC_READ, FILE_ATTRIBUTE_NORMAL));
  if (!file.isOpen()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return OpenResult::Missing;
    return typeOf(path) == EntryType::Directory ? OpenResult::NotRegular : OpenResult::Failed;
  }
  if (typeOfHandle(file.get()) != EntryType::Regular) return OpenResult::NotRegular;
  handle_ = reinterpret_cast<std::intptr_t>(file.release());
  return OpenResult::Opened;
}

void RegularFile::close() noexcept {
  if (handle_ != kClosed) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kClosed;
}

std::size_t RegularFile::sizeHint() const noexcept {
  LARGE_INTEGER size;
  if (handle_ == kClosed || !::GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &size) ||
      size.QuadPart <= 0) {
    return 0;
  }
  return static_cast<std::size_t>(size.QuadPart);
}

bool RegularFile::read(char* into, std::size_t size, std::size_t& got) noexcept {
  got = 0;
  if (handle_ == kClosed) return false;
  DWORD n = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), into,
                  static_cast<DWORD>(size < kLargestRead ? size : kLargestRead), &n, nullptr)) {
    return false;
  }
  got = n;
  return true;
}

Directory::Directory(Directory&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)), path_(std::move(other.path_)) {}

Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, kClosed);
    path_ = std::move(other.path_);
  }
  return *this;
}

Directory Directory::open(const std::string& path) noexcept {
  Directory directory;
  std::optional<std::u16string> native = windows_path::toNative(path);
  if (!native) return directory;
  Handle handle(
      openNative(*native, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS));
  if (!handle.isOpen() || typeOfHandle(handle.get()) != EntryType::Directory) return directory;
  directory.handle_ = reinterpret_cast<std::intptr_t>(handle.release());
  directory.path_ = std::move(*native);
  return directory;
}

Directory Directory::openChild(const char* name) const noexcept {
  Directory child;
  if (!isOpen()) return child;
  std::optional<std::u16string> path = childPath(path_, name);
  if (!path) return child;
  Handle handle(openNative(*path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  if (!handle.isOpen() || typeOfHandle(handle.get()) != EntryType::Directory ||
      typeOfEntry(*path) != EntryType::Directory) {
    return child;
  }
  child.handle_ = reinterpret_cast<std::intptr_t>(handle.release());
  child.path_ = std::move(*path);
  return child;
}

void Directory::close() noexcept {
  if (handle_ != kClosed) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kClosed;
  path_.clear();
}

EntryType Directory::entryType(const char* name) const noexcept {
  if (!isOpen()) return EntryType::Unknown;
  const std::optional<std::u16string> path = childPath(path_, name);
  if (!path) return EntryType::Unknown;
  const EntryType type = typeOfEntry(*path);
  if (type != EntryType::Regular) return type;
  // Devices and pipes look like files in their entries.
  const Handle handle(openNative(*path, FILE_READ_ATTRIBUTES,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  if (!handle.isOpen()) return EntryType::Unknown;
  return typeOfHandle(handle.get());
}

void Listing::append(const Directory& directory) {
  if (!directory.isOpen()) return;
  const auto handle = reinterpret_cast<HANDLE>(directory.handle_);
  // The records hold 64-bit fields: the buffer is aligned for them.
  const auto buffer = std::make_unique<std::uint64_t[]>(kListingChunk / sizeof(std::uint64_t));
  std::string name;
  for (;;) {
    if (!::GetFileInformationByHandleEx(handle, FileIdBothDirectoryInfo, buffer.get(),
                                        kListingChunk)) {
      return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.get());
    for (DWORD offset = 0;;) {
      const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + offset);
      name.clear();
      windows_path::appendWtf8(
          name, std::u16string_view(reinterpret_cast<const char16_t*>(record->FileName),
                                    record->FileNameLength / sizeof(char16_t)));
      // For a reparse point the EA size field holds its tag.
      appendRecord(name, typeOfAttributes(record->FileAttributes, record->EaSize));
      if (record->NextEntryOffset == 0) break;
      offset += record->NextEntryOffset;
    }
  }
}

// A Windows directory has no link count of its subdirectories.
LeafProbe::LeafProbe(const Directory&) noexcept {}

bool LeafProbe::holdsNeither(const Directory&, const char*, const char*) const noexcept {
  return false;
}

void prefault(void*, std::size_t) noexcept {}

void* mapPages(std::size_t size) noexcept {
  return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmapPages(void* pages, std::size_t) noexcept {
  if (pages != nullptr) ::VirtualFree(pages, 0, MEM_RELEASE);
}

void* allocatePages(std::size_t size) noexcept {
  return mapPages(size);
}

void releasePages(void* pages, std::size_t size) noexcept {
  unmapPages(pages, size);
}

bool executableExports(const char* name) noexcept {
  // The executable of the process, as the hook of the delay-loaded imports binds them.
  return ::GetProcAddress(::GetModuleHandleW(nullptr), name) != nullptr;
}

// Fiber-local storage calls its callback on the thread that ends, before the DLLs hear of
// it, so the thread's objects go while everything they use is still there. Node unloads an
// add-on when the worker that loaded it ends, which would leave the callback pointing at
// nothing: the module holding `destroy` is pinned, never unloaded, as it is on Linux.
ThreadExitSlot::ThreadExitSlot(void (*destroy)(void*)) noexcept
    : index_(::FlsAlloc(reinterpret_cast<PFLS_CALLBACK_FUNCTION>(destroy))) {
  HMODULE self = nullptr;
  if (index_ != FLS_OUT_OF_INDEXES &&
      ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(destroy), &self) == 0) {
    // Unpinned, the callback could outlive its code: keep no slot (a thread's objects leak).
    ::FlsFree(index_);
    index_ = FLS_OUT_OF_INDEXES;
  }
}

void ThreadExitSlot::set(void* value) const noexcept {
  if (index_ != FLS_OUT_OF_INDEXES) ::FlsSetValue(index_, value);
}

}  // namespace quorvel::platform
