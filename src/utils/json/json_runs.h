// @brief Where a run of JSON white space, of bytes that a JSON string holds as they are, a
// string's escape or a whole string ends: the scanners of strict JSON pass them with these,
// the runs sixteen bytes a step where the processor has the vectors.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "utils/utf8.h"

namespace quorvel::utils::json {

constexpr bool isJsonSpace(char c) noexcept {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The first byte from `p` on that is not one of JSON's four white-space characters; `end` when
// there is none. Sets `carriageReturn` when a byte it looks at, in the run or not, is one.
inline const char* endOfJsonSpace(const char* p, const char* end, bool& carriageReturn) noexcept {
  // Most calls stand at a token already.
  if (p == end || !isJsonSpace(*p)) return p;
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i returns = _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'));
    const __m128i spaces =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), returns),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))));
    carriageReturn = carriageReturn || _mm_movemask_epi8(returns) != 0;
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(spaces));
    if (mask != 0xFFFF) return p + std::countr_one(mask);
  }
#endif
  for (; p != end && isJsonSpace(*p); ++p) carriageReturn = carriageReturn || *p == '\r';
  return p;
}

// The first byte from `p` on that is a quote, a backslash, a control character or a byte from
// 0x80 up (to be checked as UTF-8); `end` when there is none.
inline const char* endOfAsciiStringRun(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
  // A signed comparison with 0x20 marks the control characters and, as negative bytes, every
  // byte from 0x80 up.
  const __m128i quotes = _mm_set1_epi8('"');
  const __m128i backslashes = _mm_set1_epi8('\\');
  const __m128i spaces = _mm_set1_epi8(0x20);
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, backslashes)),
                     _mm_cmplt_epi8(v, spaces));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return p + std::countr_zero(mask);
  }
#endif
  for (; p < end; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\') return p;
  }
  return p;
}

// The same in well-formed UTF-8, where every byte from 0x80 up belongs to a character a string
// holds as it is: the run stops only at a quote, a backslash or a control character. Sets
// `wide` when a byte it looks at, stop or not, is 0xF0 or more (a character beyond the Basic
// Multilingual Plane).
inline const char* endOfUtf8StringRun(const char* p, const char* end, bool& wide) noexcept {
#if defined(__SSE2__)
  const __m128i quotes = _mm_set1_epi8('"');
  const __m128i backslashes = _mm_set1_epi8('\\');
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  const __m128i firstWide = _mm_set1_epi8(static_cast<char>(0xF0));
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, backslashes)),
                     _mm_cmpeq_epi8(_mm_min_epu8(v, lastControl), v));
    wide = wide || _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, firstWide), v)) != 0;
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return p + std::countr_zero(mask);
  }
#endif
  for (; p < end; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x20 || byte == '"' || byte == '\\') return p;
    wide = wide || byte >= 0xF0;
  }
  return p;
}

// Past the JSON escape that starts with the backslash at `p`: the byte after it, or nullptr
// when it is none of JSON's (a letter outside the eight, fewer than four hexadecimal digits
// after `u`, the text's end).
inline const char* endOfJsonEscape(const char* p, const char* end) noexcept {
  if (end - p < 2) return nullptr;
  switch (p[1]) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return p + 2;
    case 'u':
      if (end - p < 6) return nullptr;
      for (int k = 2; k < 6; ++k) {
        const char c = p[k];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return nullptr;
      }
      return p + 6;
    default:
      return nullptr;
  }
}

// Past the closing quote of the JSON string whose text starts at `p` (after its opening
// quote), or nullptr when it is none: a control character, an escape outside JSON's, a byte
// that does not begin a UTF-8 sequence, or the text's end first. `utf8Known` says the text is
// known to be well-formed UTF-8, so that its runs need no second check. Sets `wide` when the
// string holds a character beyond the Basic Multilingual Plane.
inline const char* endOfJsonString(const char* p, const char* end, bool utf8Known,
                                   bool& wide) noexcept {
  for (;;) {
    p = utf8Known ? endOfUtf8StringRun(p, end, wide) : endOfAsciiStringRun(p, end);
    if (p == end) return nullptr;
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == '"') return p + 1;
    if (byte == '\\') {
      p = endOfJsonEscape(p, end);
      if (p == nullptr) return nullptr;
    } else if (byte < 0x20) {
      return nullptr;
    } else {
      const std::size_t length = utf8::sequenceLength(p, end);
      if (length == 0) return nullptr;
      wide = wide || length == 4;
      p += length;
    }
  }
}

}  // namespace quorvel::utils::json
