// @brief The JSON5 parser behind parseJson5, over any sink of values, so that a caller that
// does not keep the tree can build its own form of the value in the same pass. The sink
// receives, in text order:
//   null(), boolean(b), signedInteger(n), number(d): a scalar;
//   string(text): a string;
//   openArray() ... closeArray(), openObject() ... closeObject(): a container, whose
//   members each come as key(name), then the value.
// A text or name is viewed in the parsed text when it is written there as it reads, without
// escapes, and otherwise in the parser's own room: either way only until the next call.
// The rules (and so every error, message and position) are the parser's alone: a sink only
// stores what it is given.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "utils/json/json5_error.h"
#include "utils/unicode/character_data.h"
#include "utils/utf8.h"

namespace quorvel::utils::json {

namespace json5_detail {

inline constexpr char32_t kReplacement = 0xFFFD;
inline constexpr char32_t kLineSeparator = 0x2028;
inline constexpr char32_t kParagraphSeparator = 0x2029;

constexpr bool isDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

// The value of each byte as a hexadecimal digit, -1 for a byte that is none.
inline constexpr std::array<std::int8_t, 256> kHexValue = [] {
  std::array<std::int8_t, 256> values{};
  for (std::size_t c = 0; c < 256; ++c) {
    values[c] = c >= '0' && c <= '9'   ? static_cast<std::int8_t>(c - '0')
                : c >= 'a' && c <= 'f' ? static_cast<std::int8_t>(c - 'a' + 10)
                : c >= 'A' && c <= 'F' ? static_cast<std::int8_t>(c - 'A' + 10)
                                       : std::int8_t{-1};
  }
  return values;
}();

inline int hexValue(char c) noexcept {
  return kHexValue[static_cast<unsigned char>(c)];
}

// 10^k for the k whose power a double holds exactly.
inline constexpr std::array<double, 23> kExactPowersOfTen = [] {
  std::array<double, 23> powers{};
  double power = 1;
  for (double& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

inline bool isSpace(char32_t c) noexcept {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0xA0:
    case 0xFEFF:
    case kLineSeparator:
    case kParagraphSeparator:
      return true;
    default:
      return c > 0x7F && unicode::hasFlag(c, unicode::data::kSpaceSeparator);
  }
}

constexpr bool isAsciiIdStart(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
}

// ECMAScript IdentifierName: ID_Start and ID_Continue, plus $, _, ZWNJ and ZWJ.
inline bool isIdStart(char32_t c) noexcept {
  return c == '$' || c == '_' || unicode::hasFlag(c, unicode::data::kIdStart);
}

inline bool isIdPart(char32_t c) noexcept {
  return isIdStart(c) || c == 0x200C || c == 0x200D ||
         unicode::hasFlag(c, unicode::data::kIdContinue);
}

inline bool isSurrogate(char32_t c) noexcept {
  return c >= 0xD800 && c <= 0xDFFF;
}

// Byte classes for the hot loops: ASCII white space; the bytes that may start white space or
// a comment; the bytes that end a run of a line comment or of a block comment; and the ASCII
// bytes that continue an identifier.
enum : std::uint8_t {
  kAsciiSpace = 1,
  kMayStartSpace = 2,
  kEndsLineCommentRun = 4,
  kEndsBlockCommentRun = 8,
  kAsciiIdPart = 16,
};

inline constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> classes{};
  for (const unsigned char c : {'\t', '\n', '\v', '\f', '\r', ' '}) {
    classes[c] |= kAsciiSpace | kMayStartSpace;
  }
  classes['/'] |= kMayStartSpace;
  for (std::size_t c = 0x80; c < 0x100; ++c) {
    classes[c] |= kMayStartSpace | kEndsLineCommentRun | kEndsBlockCommentRun;
  }
  classes['\n'] |= kEndsLineCommentRun;
  classes['\r'] |= kEndsLineCommentRun;
  classes['*'] |= kEndsBlockCommentRun;
  for (std::size_t c = 0; c < 0x80; ++c) {
    if (isAsciiIdStart(static_cast<char>(c)) || isDigit(static_cast<char>(c))) {
      classes[c] |= kAsciiIdPart;
    }
  }
  return classes;
}();

inline std::uint8_t byteClass(char c) noexcept {
  return kByteClass[static_cast<unsigned char>(c)];
}

// The first byte from `p` on that ends the text of a string quoted by `quote` as it reads:
// the quote, a backslash or a line break; `end` when there is none. Sets `high` when a byte
// before it is beyond ASCII, so that only such runs are checked for UTF-8 (a multi-byte
// sequence never holds one of the stops).
inline const char* endOfStringText(const char* p, const char* end, char quote,
                                   bool& high) noexcept {
  unsigned highs = 0;
#if defined(__SSE2__)
  const __m128i quotes = _mm_set1_epi8(quote);
  const __m128i backslashes = _mm_set1_epi8('\\');
  const __m128i newlines = _mm_set1_epi8('\n');
  const __m128i returns = _mm_set1_epi8('\r');
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, backslashes)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, newlines), _mm_cmpeq_epi8(v, returns)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    const auto bytesAbove = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (mask != 0) {
      // Only the bytes before the stop count.
      high = high || (highs | (bytesAbove & ((mask & (0 - mask)) - 1))) != 0;
      return p + std::countr_zero(mask);
    }
    highs |= bytesAbove;
  }
#endif
  for (; p < end; ++p) {
    const char c = *p;
    if (c == quote || c == '\\' || c == '\n' || c == '\r') break;
    highs |= static_cast<unsigned char>(c) & 0x80;
  }
  high = high || highs != 0;
  return p;
}

// The first byte in [p, end) that does not start a well-formed UTF-8 sequence within it, when
// each sequence is taken in turn from `p`; nullptr when all are well formed.
inline const char* firstInvalidUtf8(const char* p, const char* end) noexcept {
  while (p < end) {
    if constexpr (std::endian::native == std::endian::little) {
      for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t highs = word & 0x8080808080808080;
        if (highs != 0) {
          p += std::countr_zero(highs) / 8;
          break;
        }
      }
    }
    if (p == end) break;
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    const std::size_t length = utf8::sequenceLength(p, end);
    if (length == 0) return p;
    p += length;
  }
  return nullptr;
}

// The first byte from `p` on that does not continue a plain ASCII identifier; `end` when
// there is none. Four bytes a round, so that the bound is checked once for them.
inline const char* endOfAsciiIdentifier(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
  // A byte x is in [lo, hi] (unsigned) when max(x, lo) == x == min(x, hi).
  const auto within = [](__m128i x, char lo, char hi) {
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(lo)), x),
                         _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(hi)), x));
  };
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i parts = _mm_or_si128(
        _mm_or_si128(within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z'), within(v, '0', '9')),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('$'))));
    const auto others = ~static_cast<unsigned>(_mm_movemask_epi8(parts)) & 0xFFFF;
    if (others != 0) return p + std::countr_zero(others);
  }
#endif
  for (; end - p >= 4; p += 4) {
    if (!(byteClass(p[0]) & kAsciiIdPart)) return p;
    if (!(byteClass(p[1]) & kAsciiIdPart)) return p + 1;
    if (!(byteClass(p[2]) & kAsciiIdPart)) return p + 2;
    if (!(byteClass(p[3]) & kAsciiIdPart)) return p + 3;
  }
  while (p < end && (byteClass(*p) & kAsciiIdPart)) ++p;
  return p;
}

// The first byte from `p` on that is not ASCII white space; `end` when there is none. Runs of
// spaces, as the indentation after a line break, are passed eight bytes at a time.
inline const char* endOfAsciiSpace(const char* p, const char* end) noexcept {
  for (;;) {
    while (p < end && (byteClass(*p) & kAsciiSpace) && *p != ' ') ++p;
    if constexpr (std::endian::native == std::endian::little) {
      for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t others = word ^ 0x2020202020202020;
        if (others != 0) {
          p += std::countr_zero(others) / 8;
          break;
        }
      }
    }
    while (p < end && *p == ' ') ++p;
    if (p == end || !(byteClass(*p) & kAsciiSpace)) return p;
  }
}

// Whether the three bytes at `p` (well-formed UTF-8) are U+2028 or U+2029, which end a line.
inline bool isLineOrParagraphSeparator(const char* p) noexcept {
  return p[0] == '\xE2' && p[1] == '\x80' && (p[2] == '\xA8' || p[2] == '\xA9');
}

// One pass over the text with explicit stacks instead of recursion, so
// that no nesting depth can exhaust the native stack.
template <class Sink>
class Json5Parser {
 public:
  Json5Parser(std::string_view text, Sink& sink) : text_(text), sink_(sink) {}

  std::optional<Json5Error> run() {
    if (!parse()) return errorAt(faultOffset_, std::move(faultMessage_));
    return std::nullopt;
  }

 private:
  // The loop keeps its place in a local pointer, which the sink's stores cannot be taken to
  // change, and hands it to pos_ only around the readers of whole tokens and the errors.
  bool parse() {
    // An empty view may hold no pointer at all, and nullptr is the loop's mark of a failure.
    if (text_.empty()) return failUnexpected();
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    const char* p = spaceFrom(begin);
    if (p == nullptr) return false;
    for (;;) {
      // A value starts at p.
      const char c = p < end ? *p : '\0';
      if (c != '[' && c != '{') {
        pos_ = static_cast<std::size_t>(p - begin);
        if (!readScalar()) return false;
        p = begin + pos_;
      } else {
        if (depth_ >= kMaxJson5Depth) return fail(at(p), "nesting too deep");
        const bool object = c == '{';
        closers_[depth_++] = object ? '}' : ']';
        if (object) {
          sink_.openObject();
        } else {
          sink_.openArray();
        }
        p = spaceFrom(p + 1);
        if (p == nullptr) return false;
        if (p < end && *p == closers_[depth_ - 1]) {
          ++p;
          closeInnermost();
        } else {
          if (object && (p = memberNameFrom(p)) == nullptr) return false;
          continue;
        }
      }
      // A value is complete: close containers until one wants another value.
      for (;;) {
        p = spaceFrom(p);
        if (p == nullptr) return false;
        pos_ = at(p);
        if (depth_ == 0) return p == end || failUnexpected();
        const char closer = closers_[depth_ - 1];
        if (p < end && *p == closer) {
          ++p;
          closeInnermost();
          continue;
        }
        if (p == end || *p != ',') return failUnexpected();
        p = spaceFrom(p + 1);
        if (p == nullptr) return false;
        if (p < end && *p == closer) {
          ++p;
          closeInnermost();
          continue;
        }
        if (closer == '}' && (p = memberNameFrom(p)) == nullptr) return false;
        break;
      }
    }
  }

  [[nodiscard]] std::size_t at(const char* p) const noexcept {
    return static_cast<std::size_t>(p - text_.data());
  }

  // Past the white space and comments from `p`; nullptr when skipSpace fails.
  const char* spaceFrom(const char* p) {
    const char* const end = text_.data() + text_.size();
    if (p == end || !(byteClass(*p) & kMayStartSpace)) return p;
    if (*p == ' ' && end - p > 1 && !(byteClass(p[1]) & kMayStartSpace)) return p + 1;
    pos_ = at(p);
    if (!skipSpaceAndComments()) return nullptr;
    return text_.data() + pos_;
  }

  // Past the member name from `p` and its colon, at the value; nullptr when readMemberName
  // fails.
  const char* memberNameFrom(const char* p) {
    const char* const end = text_.data() + text_.size();
    // Most names are plain ASCII with the colon right after them.
    if (p < end && isAsciiIdStart(*p)) {
      const char* const last = endOfAsciiIdentifier(p + 1, end);
      if (last < end && *last == ':') {
        sink_.key(std::string_view(p, static_cast<std::size_t>(last - p)));
        return spaceFrom(last + 1);
      }
    }
    pos_ = at(p);
    if (!readMemberName()) return nullptr;
    return text_.data() + pos_;
  }

  [[nodiscard]] bool atEnd() const noexcept { return pos_ >= text_.size(); }
  [[nodiscard]] char peek() const noexcept { return atEnd() ? '\0' : text_[pos_]; }
  void closeInnermost() {
    if (closers_[--depth_] == '}') {
      sink_.closeObject();
    } else {
      sink_.closeArray();
    }
  }

  // A member name and its colon, leaving pos_ at the value.
  bool readMemberName() {
    std::string_view key;
    const char c = peek();
    if (c == '"' || c == '\'') {
      if (!readString(key)) return false;
    } else if (!readIdentifier(key)) {
      return false;
    }
    sink_.key(key);
    if (!atEnd() && text_[pos_] == ':') {
      ++pos_;
      return skipSpace();
    }
    if (!skipSpace()) return false;
    if (peek() != ':') return atEnd() ? failUnexpected() : fail(pos_, "expected ':'");
    ++pos_;
    return skipSpace();
  }

  bool readScalar() {
    const char c = peek();
    if (atEnd()) return failUnexpected();
    if (c == '"' || c == '\'') {
      std::string_view value;
      if (!readString(value)) return false;
      sink_.string(value);
      return true;
    }
    if (isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'I' || c == 'N') {
      return readNumber();
    }
    if (c == 't' && readWord("true")) {
      sink_.boolean(true);
    } else if (c == 'f' && readWord("false")) {
      sink_.boolean(false);
    } else if (c == 'n' && readWord("null")) {
      sink_.null();
    } else {
      return failUnexpected();
    }
    return true;
  }

  bool readWord(std::string_view word) noexcept {
    if (text_.size() - pos_ < word.size() ||
        std::memcmp(text_.data() + pos_, word.data(), word.size()) != 0) {
      return false;
    }
    pos_ += word.size();
    return true;
  }

  bool readNumber() {
    const std::size_t start = pos_;
    const char sign = peek() == '+' || peek() == '-' ? text_[pos_++] : '\0';
    // Only the four listed spellings read as null; "+Infinity" and "+NaN" are not finite
    // numbers and have no place in a JSON value.
    const char lead = peek();
    if ((lead == 'I' && readWord("Infinity")) || (lead == 'N' && readWord("NaN"))) {
      if (sign == '+') return fail(start, "non-finite number");
      sink_.null();
      return true;
    }
    if (peek() == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] | 0x20) == 'x') {
      pos_ += 2;
      return readHexadecimal(start, sign);
    }
    // DecimalIntegerLiteral: 0, or digits not starting with 0.
    std::size_t integerDigits = 0;
    if (peek() == '0') {
      ++pos_;
      integerDigits = 1;
      if (isDigit(peek())) return fail(start, "invalid number");
    } else {
      integerDigits = skipDigits();
    }
    bool integer = true;
    std::size_t fractionDigits = 0;
    if (peek() == '.') {
      ++pos_;
      integer = false;
      fractionDigits = skipDigits();
    }
    if (integerDigits == 0 && fractionDigits == 0) return fail(start, "invalid number");
    std::int64_t exponent = 0;
    if ((peek() | 0x20) == 'e') {
      ++pos_;
      integer = false;
      const bool negative = peek() == '-';
      if (peek() == '-' || peek() == '+') ++pos_;
      if (!isDigit(peek())) return fail(start, "invalid number");
      // Saturated: only its sign matters once it is this large.
      for (; isDigit(peek()); ++pos_) {
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (text_[pos_] - '0');
      }
      if (negative) exponent = -exponent;
    }
    // from_chars takes no leading plus.
    const char* first = text_.data() + start + (sign == '+' ? 1 : 0);
    const char* last = text_.data() + pos_;
    if (integer) {
      std::int64_t value = 0;
      if (std::from_chars(first, last, value).ec != std::errc()) {
        return fail(start, "integer out of range");
      }
      sink_.signedInteger(value);
      return true;
    }
    double value = 0;
    if (exactDecimal(first, last, value)) {
      sink_.number(value);
      return true;
    }
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
      if (!isUnderflow(start, exponent)) return fail(start, "non-finite number");
      value = sign == '-' ? -0.0 : 0.0;
    } else if (result.ec != std::errc()) {
      return fail(start, "invalid number");
    }
    sink_.number(value);
    return true;
  }

  // The value of a decimal literal without exponent of at most 15 digits, of which at most
  // 22 after the point, as digits / 10^k: both are doubles exactly, so the one rounding of
  // the division gives the nearest double, as from_chars does. False for any other literal.
  static bool exactDecimal(const char* first, const char* last, double& value) noexcept {
    const bool negative = *first == '-';
    const char* p = negative ? first + 1 : first;
    std::uint64_t digits = 0;
    int count = 0;
    int fraction = -1;
    for (; p < last; ++p) {
      if (*p == '.') {
        fraction = 0;
        continue;
      }
      if (!isDigit(*p) || ++count > 15) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
      if (fraction >= 0) ++fraction;
    }
    const double magnitude = static_cast<double>(digits) /
                             kExactPowersOfTen[static_cast<std::size_t>(std::max(fraction, 0))];
    value = negative ? -magnitude : magnitude;
    return true;
  }

  // Whether the decimal literal at `start`, which from_chars found out of range, is too
  // small rather than too large: whether its leading significant digit, moved by the
  // exponent, sits below the units place.
  [[nodiscard]] bool isUnderflow(std::size_t start, std::int64_t exponent) const noexcept {
    std::int64_t integerDigits = 0;
    std::int64_t leadingFractionZeros = 0;
    bool significant = false;
    bool pastPoint = false;
    for (std::size_t i = start; i < pos_ && (text_[i] | 0x20) != 'e'; ++i) {
      const char c = text_[i];
      if (c == '.') {
        pastPoint = true;
      } else if (isDigit(c)) {
        significant = significant || c != '0';
        if (pastPoint && !significant) ++leadingFractionZeros;
        if (!pastPoint && significant) ++integerDigits;
      }
    }
    const std::int64_t place = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
    return place + exponent < 0;
  }

  bool readHexadecimal(std::size_t start, char sign) {
    std::uint64_t value = 0;
    bool overflow = false;
    const std::size_t digits = pos_;
    for (int digit; (digit = atEnd() ? -1 : hexValue(text_[pos_])) >= 0; ++pos_) {
      value = value * 16 + static_cast<std::uint64_t>(digit);
      if (value > 0xFFFFFFFF) {
        overflow = true;
        value = 0;
      }
    }
    if (pos_ == digits) return fail(start, "invalid number");
    if (sign != '\0') return fail(start, "signed hexadecimal number");
    if (overflow) return fail(start, "integer out of range");
    sink_.signedInteger(static_cast<std::int64_t>(value));
    return true;
  }

  std::size_t skipDigits() noexcept {
    const std::size_t first = pos_;
    while (isDigit(peek())) ++pos_;
    return pos_ - first;
  }

  // The string whose opening quote is at pos_, into `out`.
  // A quoted string, viewed in the text or, when it holds escapes, in scratch_.
  bool readString(std::string_view& value) {
    const std::size_t start = pos_;
    const char quote = text_[pos_++];
    // Most strings hold no escape or line break: copy them at once, checking only that
    // their non-ASCII characters are UTF-8.
    const char* const end = text_.data() + text_.size();
    const char* const first = text_.data() + pos_;
    bool high = false;
    const char* const p = endOfStringText(first, end, quote, high);
    if (high) {
      if (const char* const bad = firstInvalidUtf8(first, p)) return failInvalidUtf8(bad);
    }
    pos_ = static_cast<std::size_t>(p - text_.data());
    if (p < end && *p == quote) {
      ++pos_;
      value = std::string_view(first, static_cast<std::size_t>(p - first));
      return true;
    }
    std::string& out = scratch_;
    out.assign(first, p);
    while (!atEnd()) {
      const char c = text_[pos_];
      if (c == quote) {
        ++pos_;
        value = out;
        return true;
      }
      if (c == '\n' || c == '\r') return fail(start, "unterminated string");
      if (c == '\\') {
        if (!readEscape(out)) return false;
      } else {
        // The text up to the next escape, checked as the first run is.
        const char* const run = text_.data() + pos_;
        bool runHigh = false;
        const char* const runEnd = endOfStringText(run, end, quote, runHigh);
        if (runHigh) {
          if (const char* const bad = firstInvalidUtf8(run, runEnd)) return failInvalidUtf8(bad);
        }
        out.append(run, runEnd);
        pos_ = static_cast<std::size_t>(runEnd - text_.data());
      }
    }
    return fail(start, "unterminated string");
  }

  // The escape sequence whose backslash is at pos_.
  bool readEscape(std::string& out) {
    const std::size_t start = pos_++;
    if (atEnd()) return fail(start, "unterminated string");
    const char c = text_[pos_++];
    switch (c) {
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'v':
        out.push_back('\v');
        return true;
      case '0':
        if (isDigit(peek())) return fail(start, "invalid escape");
        out.push_back('\0');
        return true;
      case 'x': {
        const std::optional<char32_t> unit = readHexDigits(2);
        if (!unit) return fail(start, "invalid escape");
        utf8::append(out, *unit);
        return true;
      }
      case 'u': {
        const std::optional<char32_t> unit = readHexDigits(4);
        if (!unit) return fail(start, "invalid escape");
        utf8::append(out, combineSurrogates(*unit));
        return true;
      }
      case '\n':
        return true;
      case '\r':
        if (peek() == '\n') ++pos_;
        return true;
      default:
        if (isDigit(c)) return fail(start, "invalid escape");
        if (static_cast<unsigned char>(c) >= 0x80) {
          const std::size_t from = --pos_;
          const std::optional<char32_t> code = decode();
          if (!code) return false;
          // \ before U+2028 or U+2029 continues the line; any other character is itself.
          if (*code != kLineSeparator && *code != kParagraphSeparator) {
            out.append(text_.substr(from, pos_ - from));
          }
          return true;
        }
        out.push_back(c);
        return true;
    }
  }

  // A scalar value from the UTF-16 code unit `unit` of a \u escape, taking the low half of a
  // pair from a following \u escape. A lone surrogate cannot be encoded in UTF-8, so it
  // becomes U+FFFD, as it would when the string reaches JavaScript as UTF-8.
  char32_t combineSurrogates(char32_t unit) {
    if (!isSurrogate(unit)) return unit;
    if (unit <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
      const std::size_t saved = pos_;
      pos_ += 2;
      const std::optional<char32_t> low = readHexDigits(4);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        return 0x10000 + ((unit - 0xD800) << 10) + (*low - 0xDC00);
      }
      pos_ = saved;
    }
    return kReplacement;
  }

  std::optional<char32_t> readHexDigits(std::size_t count) noexcept {
    if (text_.size() - pos_ < count) return std::nullopt;
    char32_t value = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const int digit = hexValue(text_[pos_ + k]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<char32_t>(digit);
    }
    pos_ += count;
    return value;
  }

  // An unquoted member name: an ECMAScript IdentifierName, escapes included.
  // A member name without quotes, viewed in the text or, when it holds escapes or other
  // than ASCII, in scratch_.
  bool readIdentifier(std::string_view& value) {
    const std::size_t start = pos_;
    // Most names are plain ASCII: take those in one run.
    if (!atEnd() && isAsciiIdStart(text_[pos_])) {
      const char* const end = text_.data() + text_.size();
      const char* const first = text_.data() + pos_;
      const char* const p = endOfAsciiIdentifier(first + 1, end);
      if (p == end || (*p != '\\' && static_cast<unsigned char>(*p) < 0x80)) {
        value = std::string_view(first, static_cast<std::size_t>(p - first));
        pos_ = static_cast<std::size_t>(p - text_.data());
        return true;
      }
    }
    std::string& out = scratch_;
    out.clear();
    for (;;) {
      const std::size_t run = pos_;
      while (!atEnd() && (isAsciiIdStart(text_[pos_]) || (pos_ > start && isDigit(text_[pos_])))) {
        ++pos_;
      }
      out.append(text_.substr(run, pos_ - run));
      if (atEnd()) break;
      const std::size_t at = pos_;
      char32_t code;
      if (text_[pos_] == '\\') {
        ++pos_;
        std::optional<char32_t> unit;
        if (peek() == 'u') {
          ++pos_;
          unit = readHexDigits(4);
        }
        if (!unit || isSurrogate(*unit) || !(at == start ? isIdStart(*unit) : isIdPart(*unit))) {
          return fail(at, "invalid identifier");
        }
        code = *unit;
      } else if (static_cast<unsigned char>(text_[pos_]) >= 0x80) {
        const std::optional<char32_t> decoded = decode();
        if (!decoded) return false;
        if (!(at == start ? isIdStart(*decoded) : isIdPart(*decoded))) {
          pos_ = at;
          break;
        }
        code = *decoded;
      } else {
        break;
      }
      utf8::append(out, code);
    }
    value = out;
    return pos_ > start || failUnexpected();
  }

  // Skips white space and comments. Fails only on an unterminated comment or bad UTF-8.
  // Most calls stand at a token already: that check is inline, the loop is not.
  bool skipSpace() {
    if (atEnd()) return true;
    if (!(byteClass(text_[pos_]) & kMayStartSpace)) return true;
    // One space between tokens, as after a colon or a comma: the commonest case by far.
    if (text_[pos_] == ' ' && pos_ + 1 < text_.size() &&
        !(byteClass(text_[pos_ + 1]) & kMayStartSpace)) {
      ++pos_;
      return true;
    }
    return skipSpaceAndComments();
  }

  [[gnu::noinline]] bool skipSpaceAndComments() {
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    const char* p = begin + pos_;
    for (;;) {
      p = endOfAsciiSpace(p, end);
      if (p == end) break;
      if (*p == '/') {
        if (end - p < 2) break;
        if (p[1] == '/') {
          p = skipLineComment(p + 2, end);
        } else if (p[1] == '*') {
          p = skipBlockComment(p, end);
        } else {
          break;
        }
        if (p == nullptr) return false;
      } else if (static_cast<unsigned char>(*p) < 0x80) {
        break;
      } else {
        const std::size_t at = static_cast<std::size_t>(p - begin);
        pos_ = at;
        const std::optional<char32_t> code = decode();
        if (!code) return false;
        if (!isSpace(*code)) {
          pos_ = at;
          return true;
        }
        p = begin + pos_;
      }
    }
    pos_ = static_cast<std::size_t>(p - begin);
    return true;
  }

  // Past the comment text from `p`, up to its line break; nullptr on bad UTF-8.
  const char* skipLineComment(const char* p, const char* end) {
    for (;;) {
      while (p < end && !(byteClass(*p) & kEndsLineCommentRun)) ++p;
      if (p == end || static_cast<unsigned char>(*p) < 0x80) return p;
      const std::size_t length = utf8::sequenceLength(p, end);
      if (length == 0) {
        failInvalidUtf8(p);
        return nullptr;
      }
      if (length == 3 && isLineOrParagraphSeparator(p)) return p;
      p += length;
    }
  }

  // Past the comment that opens at `start`; nullptr when it is unterminated or bad UTF-8.
  const char* skipBlockComment(const char* start, const char* end) {
    const char* p = start + 2;
    for (;;) {
      while (p < end && !(byteClass(*p) & kEndsBlockCommentRun)) ++p;
      if (p == end) break;
      if (*p == '*') {
        if (end - p >= 2 && p[1] == '/') return p + 2;
        ++p;
        continue;
      }
      const std::size_t length = utf8::sequenceLength(p, end);
      if (length == 0) {
        failInvalidUtf8(p);
        return nullptr;
      }
      p += length;
    }
    fail(static_cast<std::size_t>(start - text_.data()), "unterminated comment");
    return nullptr;
  }

  // The code point at pos_, advancing past it; fails when the bytes there are not UTF-8.
  std::optional<char32_t> decode() {
    const std::size_t at = pos_;
    const char32_t code = utf8::decode(text_, pos_);
    if (code == kReplacement && text_.substr(at, pos_ - at) != "\xEF\xBF\xBD") {
      pos_ = at;
      fail(at, "invalid UTF-8");
      return std::nullopt;
    }
    return code;
  }

  bool failInvalidUtf8(const char* at) {
    return fail(static_cast<std::size_t>(at - text_.data()), "invalid UTF-8");
  }

  bool failUnexpected() {
    if (atEnd()) return fail(pos_, "unexpected end of text");
    const std::size_t at = pos_;
    const std::optional<char32_t> code = decode();
    if (!code) return false;
    std::string message = "unexpected character ";
    if (*code < 0x20 || *code == 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      message += "U+00";
      message += kHex[*code >> 4];
      message += kHex[*code & 0xF];
    } else {
      message += '\'';
      message += text_.substr(at, pos_ - at);
      message += '\'';
    }
    return fail(at, std::move(message));
  }

  bool fail(std::size_t offset, std::string message) {
    faultOffset_ = offset;
    faultMessage_ = std::move(message);
    return false;
  }

  // Line and column of `offset`, found only when there is an error to report.
  [[nodiscard]] Json5Error errorAt(std::size_t offset, std::string message) const {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    for (std::size_t i = 0; i < offset && i < text_.size();) {
      const char c = text_[i];
      if (c == '\n' || c == '\r') {
        ++i;
        if (c == '\r' && i < text_.size() && text_[i] == '\n') ++i;
        ++line;
        column = 1;
        continue;
      }
      const char32_t code = utf8::decode(text_, i);
      if (code == kLineSeparator || code == kParagraphSeparator) {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return Json5Error{std::move(message), line, column};
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  Sink& sink_;
  // The bracket that closes each open container, outermost first: the bound on nesting
  // makes this fixed room enough.
  std::array<char, kMaxJson5Depth> closers_{};
  std::uint32_t depth_ = 0;
  // The text of a string or name with escapes, as it reads.
  std::string scratch_;
  std::size_t faultOffset_ = 0;
  std::string faultMessage_;
};

}  // namespace json5_detail

// Parses `text` into `sink`; the error when the text is not one JSON5 value. After an error
// the sink holds a part of the value.
template <class Sink>
[[nodiscard]] std::optional<Json5Error> parseJson5Into(std::string_view text, Sink& sink) {
  return json5_detail::Json5Parser<Sink>(text, sink).run();
}

}  // namespace quorvel::utils::json
