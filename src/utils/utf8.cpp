/*
 * Checks, decodes and encodes UTF-8, and turns it into UTF-16 or well-formed text. Two scanners
 * share the lead-byte table: sequenceLength only tells well-formed from not, while sequenceAt,
 * reached through decode, also measures how many bad bytes to step over. isValid and writeUtf16
 * pass over ASCII in blocks and look at single sequences only where a high bit shows up.
 * toTextLossy tries isValid first and rebuilds the text through decode and append only when that
 * fails.
 */
#include "utils/utf8.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel::utils::utf8 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed sequence starting at bytes[i], or the length of its maximal
// ill-formed subpart negated (at least 1).
int sequenceAt(std::string_view bytes, std::size_t i, char32_t& codePoint) noexcept {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char b0 = at(i);
  const LeadByte lead = leadByte(b0);
  if (lead.length == 0) return -1;
  // The shift leaves the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
  char32_t value = lead.length == 1 ? b0 : b0 & (0x7F >> lead.length);
  for (int k = 1; k < lead.length; ++k) {
    if (i + k >= bytes.size()) return -k;
    const unsigned char b = at(i + k);
    const unsigned char lo = k == 1 ? lead.low : 0x80;
    const unsigned char hi = k == 1 ? lead.high : 0xBF;
    // The offending byte is not counted, so the next decode starts on it: E2 41 gives -1, and the
    // 'A' survives. Only the second byte has a narrowed range, which is what shuts out overlongs,
    // surrogates and values above U+10FFFF.
    if (b < lo || b > hi) return -k;
    value = (value << 6) | (b & 0x3F);
  }
  codePoint = value;
  return lead.length;
}

}  // namespace

bool isValid(std::string_view bytes) noexcept {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  while (i < n) {
    // Skip ASCII 32 bytes at a time, then 8; most text is ASCII.
    for (; i + 32 <= n; i += 32) {
      std::uint64_t words[4];
      std::memcpy(words, bytes.data() + i, sizeof words);
      // Leaves `i` at the start of the block, so the 8-byte loop can narrow down where the high
      // bit is.
      if ((words[0] | words[1] | words[2] | words[3]) & kHighBits) break;
    }
    for (; i + 8 <= n; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if (word & kHighBits) break;
    }
    if (i >= n) break;
    // A run of characters beyond ASCII, as other scripts than Latin write words, goes on
    // without a look for ASCII between every two.
    do {
      // Also takes the ASCII bytes left before a high byte or in a tail under 8 bytes, one per
      // turn of the outer loop.
      const std::size_t length = sequenceLength(bytes.data() + i, bytes.data() + n);
      if (length == 0) return false;
      i += length;
    } while (i < n && static_cast<unsigned char>(bytes[i]) >= 0x80);
  }
  return true;
}

char32_t decode(std::string_view bytes, std::size_t& i) noexcept {
  char32_t codePoint = kReplacement;
  // Reads bytes[i] unchecked, so `i` must be below bytes.size(). The result is never 0, so a loop
  // over decode always advances.
  const int length = sequenceAt(bytes, i, codePoint);
  if (length < 0) {
    i += static_cast<std::size_t>(-length);
    return kReplacement;
  }
  i += static_cast<std::size_t>(length);
  return codePoint;
}

std::size_t writeUtf16(std::string_view bytes, char16_t* out) noexcept {
  char16_t* unit = out;
  const char* const end = bytes.data() + bytes.size();
  for (const char* p = bytes.data(); p < end;) {
    // Runs of ASCII sixteen or eight bytes a step: most text, even in other scripts, is markup
    // and space.
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      if (_mm_movemask_epi8(v) != 0) break;
      // Interleaving with zero bytes widens each ASCII byte to a 16-bit unit. The 16 units fit
      // because no more units than bytes have been written so far.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(unit), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(unit + 8), _mm_unpackhi_epi8(v, zero));
      unit += 16;
      p += 16;
    }
#endif
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t highs = word & 0x8080808080808080ULL;
      if (highs != 0) {
        if constexpr (std::endian::native == std::endian::little) {
          // The ASCII bytes before the first other one go at once too.
          const int ascii = std::countr_zero(highs) / 8;
          for (int k = 0; k < ascii; ++k) unit[k] = static_cast<unsigned char>(p[k]);
          unit += ascii;
          p += ascii;
        }
        break;
      }
      for (int k = 0; k < 8; ++k) unit[k] = static_cast<unsigned char>(p[k]);
      unit += 8;
      p += 8;
    }
    // The block loops may have used up the input, and `*p` would then read past it.
    if (p == end) break;
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      *unit++ = byte;
      ++p;
      continue;
    }
    char32_t codePoint = 0;
    switch (sequenceLength(p, end)) {
      case 2:
        codePoint = (char32_t{byte} & 0x1F) << 6 | (static_cast<unsigned char>(p[1]) & 0x3F);
        p += 2;
        break;
      case 3:
        codePoint = (char32_t{byte} & 0x0F) << 12 |
                    (char32_t{static_cast<unsigned char>(p[1])} & 0x3F) << 6 |
                    (static_cast<unsigned char>(p[2]) & 0x3F);
        p += 3;
        break;
      // Takes both length 4 and 0, the ill-formed case, where decode gives U+FFFD and the bytes to
      // skip.
      default: {
        std::size_t i = static_cast<std::size_t>(p - bytes.data());
        codePoint = decode(bytes, i);
        p = bytes.data() + i;
        break;
      }
    }
    // Above the BMP a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, giving D83D and
    // DE00. Four bytes become two units, so the output stays within bytes.size().
    if (codePoint < 0x10000) {
      *unit++ = static_cast<char16_t>(codePoint);
    } else {
      *unit++ = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      *unit++ = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    }
  }
  return static_cast<std::size_t>(unit - out);
}

void append(std::string& out, char32_t c) {
  // The lead byte marks the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string toTextLossy(std::string_view bytes) {
  if (isValid(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t start = i;
    const char32_t c = decode(bytes, i);
    // A U+FFFD already in the text decodes to the same value as an error, so the source bytes are
    // compared too; the length alone would not do, as a truncated F0 9F 98 also spans three.
    if (c == kReplacement && !(i - start == 3 && bytes.compare(start, 3, "\xEF\xBF\xBD") == 0)) {
      append(out, kReplacement);
    } else {
      out.append(bytes.substr(start, i - start));
    }
  }
  return out;
}

}  // namespace quorvel::utils::utf8
