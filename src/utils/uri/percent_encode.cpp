#include "utils/uri/percent_encode.h"

namespace quorvel::utils::uri {

void appendPercentEncoded(std::string& out, std::string_view bytes, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t run = 0;  // start of the pending run of bytes copied unchanged
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (!inEncodeSet(byte, set)) continue;
    out.append(bytes.data() + run, i - run);
    const char encoded[3] = {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    out.append(encoded, 3);
    run = i + 1;
  }
  out.append(bytes.data() + run, bytes.size() - run);
}

void appendPercentDecoded(std::string& out, std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] != '%' || !isAsciiHexDigit(text[i + 1]) || !isAsciiHexDigit(text[i + 2])) continue;
    out.append(text.data() + run, i - run);
    out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
    i += 2;
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

}  // namespace quorvel::utils::uri
