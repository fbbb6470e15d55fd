/*
 * Converts a label between code points and ASCII by one walk shared by both directions: non-ASCII
 * code points are taken in ascending order, each stored as the number of steps, over values and
 * insertion positions, since the one before. These numbers are written in digits whose thresholds
 * follow `bias`, which adapt() recomputes after each code point. Encoder and decoder must call
 * threshold() and adapt() with matching arguments, or they drift apart. On failure the encoder
 * cuts `out` back to its old length, whereas the decoder may leave a partial result.
 */
#include "utils/uri/punycode.h"

#include <cstdint>
#include <limits>

namespace quorvel::utils::uri {

namespace {

constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 0x80;
constexpr std::uint32_t kMaxInt = std::numeric_limits<std::uint32_t>::max();

// Scales the last delta down, more strongly for the first one, then counts how many divisions by
// 35 bring it to 455 or less. A large delta thus gives a large bias, which lowers the thresholds.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) noexcept {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) noexcept {
  if (k <= bias) return kTMin;
  if (k >= bias + kTMax) return kTMax;
  return k - bias;
}

char encodeDigit(std::uint32_t d) noexcept {
  return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

std::uint32_t decodeDigit(char c) noexcept {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0') + 26;
  return kBase;
}

}  // namespace

bool punycodeEncode(std::u32string_view input, std::string& out) {
  if (input.size() > kMaxPunycodeLength) return false;
  const std::size_t start = out.size();
  std::uint32_t basic = 0;
  for (const char32_t c : input) {
    if (c < kInitialN) {
      out.push_back(static_cast<char>(c));
      ++basic;
    }
  }
  if (basic > 0) out.push_back('-');
  const auto length = static_cast<std::uint32_t>(input.size());
  std::uint32_t n = kInitialN;
  std::uint32_t delta = 0;
  std::uint32_t bias = kInitialBias;
  for (std::uint32_t handled = basic; handled < length;) {
    std::uint32_t m = kMaxInt;
    for (const char32_t c : input) {
      if (c >= n && c < m) m = c;
    }
    // Tested by division, since the product in the next step could itself wrap.
    if (m - n > (kMaxInt - delta) / (handled + 1)) {
      out.resize(start);
      return false;
    }
    delta += (m - n) * (handled + 1);
    n = m;
    for (const char32_t c : input) {
      if (c < n && ++delta == 0) {
        out.resize(start);
        return false;
      }
      if (c != n) continue;
      std::uint32_t q = delta;
      for (std::uint32_t k = kBase;; k += kBase) {
        const std::uint32_t t = threshold(k, bias);
        if (q < t) break;
        out.push_back(encodeDigit(t + (q - t) % (kBase - t)));
        q = (q - t) / (kBase - t);
      }
      out.push_back(encodeDigit(q));
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return true;
}

bool punycodeDecode(std::string_view input, std::u32string& out) {
  out.clear();
  const std::size_t delimiter = input.rfind('-');
  std::size_t in = 0;
  if (delimiter != std::string_view::npos && delimiter > kMaxPunycodeLength) return false;
  // A '-' at position 0 is not taken as a delimiter; it is left to be read as a digit and refused.
  if (delimiter != std::string_view::npos && delimiter > 0) {
    for (std::size_t i = 0; i < delimiter; ++i) {
      const auto c = static_cast<unsigned char>(input[i]);
      if (c >= kInitialN) return false;
      out.push_back(c);
    }
    in = delimiter + 1;
  }
  std::uint32_t n = kInitialN;
  std::uint32_t i = 0;
  std::uint32_t bias = kInitialBias;
  while (in < input.size()) {
    const std::uint32_t oldI = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= input.size()) return false;
      const std::uint32_t digit = decodeDigit(input[in++]);
      if (digit >= kBase || digit > (kMaxInt - i) / w) return false;
      i += digit * w;
      const std::uint32_t t = threshold(k, bias);
      if (digit < t) break;
      if (w > kMaxInt / (kBase - t)) return false;
      w *= kBase - t;
    }
    if (out.size() >= kMaxPunycodeLength) return false;
    const auto points = static_cast<std::uint32_t>(out.size() + 1);
    bias = adapt(i - oldI, points, oldI == 0);
    if (i / points > kMaxInt - n) return false;
    // The quotient moves `n` and the remainder is the insertion position: with 4 points, the new
    // one included, and i = 10, `n` grows by 2 and the code point goes in at index 2.
    n += i / points;
    i %= points;
    if (n < kInitialN || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return false;
    out.insert(out.begin() + i, static_cast<char32_t>(n));
    ++i;
  }
  return true;
}

}  // namespace quorvel::utils::uri
