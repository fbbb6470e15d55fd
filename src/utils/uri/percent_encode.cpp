/*
 * Encoding counts the bytes that need an escape, grows the output once and fills it in place,
 * while decoding copies the runs between valid escapes and leaves malformed ones as literal text.
 */
#include "utils/uri/percent_encode.h"

#include <cstring>

namespace quorvel::utils::uri {

void appendPercentEncoded(std::string& out, std::string_view bytes, EncodeSet set) {
  // Sized first and written in place: appending three bytes at a time would check the
  // capacity for every escape.
  std::size_t escapes = 0;
  for (const char c : bytes) escapes += inEncodeSet(static_cast<unsigned char>(c), set) ? 1 : 0;
  if (escapes == 0) {
    out.append(bytes);
    return;
  }
  const std::size_t start = out.size();
  // Each escape turns one byte into three, so "a b" with its space escaped needs 3 + 2 = 5 bytes
  // for "a%20b".
  out.resize(start + bytes.size() + 2 * escapes);
  writePercentEncoded(out.data() + start, bytes, set);
}

char* writePercentEncoded(char* out, std::string_view bytes, EncodeSet set) noexcept {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!inEncodeSet(byte, set)) {
      *out++ = c;
      continue;
    }
    out = writePercentEncodedByte(out, byte);
  }
  return out;
}

void appendPercentDecoded(std::string& out, std::string_view text) {
  std::size_t run = 0;
  for (;;) {
    const void* found = std::memchr(text.data() + run, '%', text.size() - run);
    if (found == nullptr) break;
    const auto i = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (i + 2 < text.size() && isAsciiHexDigit(text[i + 1]) && isAsciiHexDigit(text[i + 2])) {
      out.append(text.data() + run, i - run);
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      run = i + 3;
    } else {
      // A '%' without two hex digits after it is copied as it is and the scan resumes at the next
      // byte, so "%%41" gives "%A".
      out.append(text.data() + run, i + 1 - run);
      run = i + 1;
    }
  }
  out.append(text.data() + run, text.size() - run);
}

}  // namespace quorvel::utils::uri
