// @brief How the paths the module works on (`/C:/w/x`: bytes, `/` only, not necessarily UTF-8)
// become Windows paths (UTF-16, `\\?\C:\w\x`), and how Windows names (UTF-16, where an
// unpaired surrogate is a legal name unit) become bytes again. Plain code with no system
// header, so that it is built and tested everywhere; only the Windows backend calls it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::platform::windows_path {

// The extended-length Windows path of `path`, or nothing when it names nothing on Windows:
// it does not begin with a drive (`/C:` followed by `/` or the end), or it holds a NUL, a
// backslash or a colon after the drive (another separator, or a file's alternate stream:
// either would name something else than the path says), or bytes that are not WTF-8.
// Empty and `.` components are dropped and `..` is resolved lexically, never above the drive,
// as Windows does for paths without the prefix (the prefix turns that off).
[[nodiscard]] std::optional<std::u16string> toNative(std::string_view path);

// Appends `name` (UTF-16 code units) as WTF-8: UTF-8, with each unpaired surrogate in the
// three-byte form UTF-8 would give it, so that distinct names stay distinct bytes.
void appendWtf8(std::string& out, std::u16string_view name);

// Appends the UTF-16 form of WTF-8 `bytes`; false, leaving `out` in any state, when they are
// not WTF-8 (ill-formed UTF-8, or a surrogate pair written as two three-byte forms, which
// would make a second spelling of a name).
[[nodiscard]] bool appendUtf16(std::u16string& out, std::string_view bytes);

}  // namespace quorvel::platform::windows_path
