/*
 * Converts between the module's slash-separated WTF-8 paths and the UTF-16 that Win32 takes. For a
 * whole path, toNative checks the drive, resolves the components by text alone and encodes each
 * with appendUtf16; listed names come back through appendWtf8. Lone surrogates are passed on in
 * both directions, since Windows names may hold them. Ill-formed bytes make a conversion fail;
 * nothing is substituted for them.
 */
#include "platform/windows_path.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "utils/utf8.h"

namespace quorvel::platform::windows_path {

namespace {

constexpr char16_t kPrefix[] = u"\\\\?\\";

bool isAsciiLetter(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isHighSurrogate(char32_t c) noexcept {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char32_t c) noexcept {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The code point (or lone surrogate) at bytes[i], advancing i; nothing when ill-formed.
std::optional<char32_t> decodeWtf8(std::string_view bytes, std::size_t& i) noexcept {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  char32_t value = 0;
  // Bounds of the second byte. Narrowed below, they refuse overlong forms (E0 80..9F, F0 80..8F)
  // and values above 10FFFF (F4 90 and up).
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    // Unlike UTF-8, ED A0..BF (a surrogate) is allowed.
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return std::nullopt;
  }
  // Must precede at(1), which would read past the end of a truncated sequence.
  if (bytes.size() - i < length) return std::nullopt;
  if (at(1) < low || at(1) > high) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    if ((at(k) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (at(k) & 0x3F);
  }
  i += length;
  return value;
}

}  // namespace

void appendWtf8(std::string& out, std::u16string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char32_t unit = name[i];
    if (isHighSurrogate(unit) && i + 1 < name.size() && isLowSurrogate(name[i + 1])) {
      // D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, all in hex.
      utils::utf8::append(out, 0x10000 + ((unit - 0xD800) << 10) + (name[i + 1] - 0xDC00));
      ++i;
    } else {
      utils::utf8::append(out, unit);
    }
  }
}

// On false, out keeps the units appended before the bad sequence, so callers discard it.
bool appendUtf16(std::u16string& out, std::string_view bytes) {
  bool afterHigh = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::optional<char32_t> c = decodeWtf8(bytes, i);
    if (!c) return false;
    // Two three-byte halves would yield the same UTF-16 as the four-byte form, giving one name two
    // spellings.
    if (afterHigh && isLowSurrogate(*c)) return false;
    afterHigh = isHighSurrogate(*c);
    if (*c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((*c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((*c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(*c));
    }
  }
  return true;
}

std::optional<std::u16string> toNative(std::string_view path) {
  if (path.size() < 3 || path[0] != '/' || !isAsciiLetter(path[1]) || path[2] != ':' ||
      (path.size() > 3 && path[3] != '/')) {
    return std::nullopt;
  }
  // Windows does not resolve dots behind the extended-length prefix, so it happens here:
  // /C:/a/../b/./c becomes C:\b\c behind it, and ".." at the drive root stays there.
  std::vector<std::string_view> components;
  std::size_t i = 3;
  while (i < path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view piece = path.substr(i, end - i);
    i = end + 1;
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    // The explicit length keeps the leading NUL in the set; a NUL would cut the path short in
    // Win32.
    if (piece.find_first_of(std::string_view("\0\\:", 3)) != std::string_view::npos) {
      return std::nullopt;
    }
    components.push_back(piece);
  }

  std::u16string native(kPrefix);
  native.push_back(static_cast<char16_t>(path[1]));
  native.append(u":\\");
  // With no components the path keeps its trailing backslash, which names the drive's root.
  for (std::size_t k = 0; k < components.size(); ++k) {
    if (k > 0) native.push_back(u'\\');
    if (!appendUtf16(native, components[k])) return std::nullopt;
  }
  return native;
}

}  // namespace quorvel::platform::windows_path
