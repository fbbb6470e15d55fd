#include "utils/json/strict_json_check.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "utils/json/json5_error.h"
#include "utils/json/json_runs.h"
#include "utils/utf8.h"

namespace quorvel::utils::json {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Integers of this many digits fit 64 bits whatever they are; longer ones are left to the
// reader, which refuses those that do not fit.
constexpr std::int64_t kSurelyFittingDigits = 18;
// A number below 10^308 is finite as a double; one that may be larger is left to the reader.
constexpr std::int64_t kSurelyFiniteDigits = 308;

constexpr bool isDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

// One pass with a stack of the open containers' closing brackets, as the reader keeps, so
// that the bound on nesting is the reader's own.
class FactsScan {
 public:
  FactsScan(std::string_view text, utf8::Text utf8) noexcept
      : p_(text.data()),
        end_(text.data() + text.size()),
        utf8Known_(utf8 == utf8::Text::WellFormed) {}

  StrictJsonFacts run() noexcept {
    StrictJsonFacts facts;
    facts.readerTakes = value();
    // What the pass did not reach can hold either still.
    for (const char* p = p_; p < end_ && !beyondBmp_; ++p) {
      beyondBmp_ = static_cast<unsigned char>(*p) >= 0xF0;
    }
    if (!carriageReturn_ && p_ != end_) {
      carriageReturn_ = std::memchr(p_, '\r', static_cast<std::size_t>(end_ - p_)) != nullptr;
    }
    facts.beyondBmp = beyondBmp_;
    facts.carriageReturn = carriageReturn_;
    return facts;
  }

 private:
  // The whole text as one value; p_ stops where it fails.
  bool value() noexcept {
    if (static_cast<std::size_t>(end_ - p_) >= kByteOrderMark.size() &&
        std::memcmp(p_, kByteOrderMark.data(), kByteOrderMark.size()) == 0) {
      p_ += kByteOrderMark.size();
    }
    skipSpace();
    for (;;) {
      if (at('{') || at('[')) {
        if (depth_ >= kMaxJson5Depth) return false;
        const char closer = *p_ == '{' ? '}' : ']';
        closers_[depth_++] = closer;
        ++p_;
        skipSpace();
        if (!take(closer)) {
          if (closer == '}' && !memberName()) return false;
          continue;
        }
        --depth_;
      } else if (!scalar()) {
        return false;
      }
      // A value is complete: close containers until one wants another value.
      for (;;) {
        skipSpace();
        if (depth_ == 0) return p_ == end_;
        if (take(closers_[depth_ - 1])) {
          --depth_;
          continue;
        }
        if (!take(',')) return false;
        skipSpace();
        if (closers_[depth_ - 1] == '}' && !memberName()) return false;
        break;
      }
    }
  }

  bool memberName() noexcept {
    if (!string()) return false;
    skipSpace();
    if (!take(':')) return false;
    skipSpace();
    return true;
  }

  bool scalar() noexcept {
    if (p_ == end_) return false;
    switch (*p_) {
      case '"':
        return string();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }

  bool word(std::string_view literal) noexcept {
    if (static_cast<std::size_t>(end_ - p_) < literal.size() ||
        std::memcmp(p_, literal.data(), literal.size()) != 0) {
      return false;
    }
    p_ += literal.size();
    return true;
  }

  // A JSON number the reader surely turns into a value: see kSurelyFittingDigits and
  // kSurelyFiniteDigits.
  bool number() noexcept {
    take('-');
    std::int64_t integerDigits = 0;
    if (take('0')) {
      integerDigits = 1;
    } else {
      integerDigits = digits();
      if (integerDigits == 0) return false;
    }
    bool integer = true;
    if (take('.')) {
      integer = false;
      if (digits() == 0) return false;
    }
    std::int64_t exponent = 0;
    if (take('e') || take('E')) {
      integer = false;
      const bool negative = take('-');
      if (!negative) take('+');
      if (p_ == end_ || !isDigit(*p_)) return false;
      // Saturated: beyond the bound only the sign matters.
      for (; p_ != end_ && isDigit(*p_); ++p_) {
        if (exponent <= kSurelyFiniteDigits) exponent = exponent * 10 + (*p_ - '0');
      }
      if (negative) exponent = -exponent;
    }
    // The magnitude is below 10^(integer digits + exponent).
    return integer ? integerDigits <= kSurelyFittingDigits
                   : integerDigits + exponent <= kSurelyFiniteDigits;
  }

  std::int64_t digits() noexcept {
    const char* start = p_;
    while (p_ != end_ && isDigit(*p_)) ++p_;
    return p_ - start;
  }

  // A string: well-formed UTF-8 without control characters, with JSON's escapes.
  bool string() noexcept {
    if (!take('"')) return false;
    const char* const past = endOfJsonString(p_, end_, utf8Known_, beyondBmp_);
    if (past == nullptr) return false;
    p_ = past;
    return true;
  }

  void skipSpace() noexcept { p_ = endOfJsonSpace(p_, end_, carriageReturn_); }

  [[nodiscard]] bool at(char c) const noexcept { return p_ != end_ && *p_ == c; }

  bool take(char c) noexcept {
    if (!at(c)) return false;
    ++p_;
    return true;
  }

  const char* p_;
  const char* end_;
  std::array<char, kMaxJson5Depth> closers_{};
  std::uint32_t depth_ = 0;
  bool utf8Known_;
  bool beyondBmp_ = false;
  bool carriageReturn_ = false;
};

}  // namespace

StrictJsonFacts strictJsonFacts(std::string_view text, utf8::Text utf8) noexcept {
  return FactsScan(text, utf8).run();
}

}  // namespace quorvel::utils::json
