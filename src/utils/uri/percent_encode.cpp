#include "utils/uri/percent_encode.h"

#include <cstring>

namespace quorvel::utils::uri {

void appendPercentEncoded(std::string& out, std::string_view bytes, EncodeSet set) {
  std::size_t run = 0;  // start of the pending run of bytes copied unchanged
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (!inEncodeSet(byte, set)) continue;
    out.append(bytes.data() + run, i - run);
    appendPercentEncodedByte(out, byte);
    run = i + 1;
  }
  out.append(bytes.data() + run, bytes.size() - run);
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
      out.append(text.data() + run, i + 1 - run);
      run = i + 1;
    }
  }
  out.append(text.data() + run, text.size() - run);
}

}  // namespace quorvel::utils::uri
