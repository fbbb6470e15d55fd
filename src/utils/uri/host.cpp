/*
 * Turns the host part of a URL into its serialized form, appended to the caller's string, and
 * reports which kind of host it was. A leading '[' selects IPv6; otherwise the caller's flag
 * chooses between the opaque and the domain parser. A domain first gets a one-pass lowercase copy
 * and falls back to percent-decoding and IDNA, and a result whose last label looks numeric must
 * then parse as IPv4. Failures leave the output at its entry length: they either come before the
 * first append or cut it back to a saved start.
 */
#include "utils/uri/host.h"

#include <array>

#include "utils/unicode/ascii.h"
#include "utils/uri/idna.h"
#include "utils/uri/percent_encode.h"

namespace quorvel::utils::uri {

namespace {

// '%' is not in this set, so an opaque host keeps its percent escapes; the domain set below adds
// it, because a domain has been decoded by the time it is checked.
constexpr bool isForbiddenHostCodePoint(unsigned char c) noexcept {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

constexpr bool isForbiddenDomainCodePoint(unsigned char c) noexcept {
  return c <= 0x1F || c == '%' || c == 0x7F || isForbiddenHostCodePoint(c);
}

constexpr bool isAsciiDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

// Only the newly appended tail is changed; what the caller already had in `out` keeps its case.
void appendAsciiLowercase(std::string& out, std::string_view s) {
  const std::size_t start = out.size();
  out.append(s);
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + ('a' - 'A'));
  }
}

// Ten digits hold the largest 32-bit value, 4294967295. The digits come out lowest first and are
// pushed in reverse, and the do-while makes 0 print as "0".
void appendDecimal(std::string& out, std::uint32_t n) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) out.push_back(digits[--count]);
}

// Numbers above 2^32 - 1 never make an address, so they saturate there.
constexpr std::uint64_t kIPv4Overflow = std::uint64_t{1} << 32;

// The IPv4 number parser: decimal, octal with a leading 0, hexadecimal with 0x.
std::optional<std::uint64_t> parseIPv4Number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  // A bare "0x" leaves no digits and reads as 0, while a lone "0" is too short for either prefix
  // and stays decimal.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    // Starting at `radix` makes any character that is no digit fail the range test below, as does
    // the 8 in "08", which is read as octal.
    unsigned digit = radix;
    if (isAsciiDigit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (isAsciiHexDigit(c)) {
      digit = static_cast<unsigned>(hexValue(c));
    }
    if (digit >= radix) return std::nullopt;
    value = value * radix + digit;
    // Clamping on each digit keeps the 64-bit product from wrapping, however long the input is.
    if (value > kIPv4Overflow) value = kIPv4Overflow;
  }
  return value;
}

// Whether the last label (ignoring one trailing empty label) is all digits or a 0x number.
bool endsInANumber(std::string_view domain) {
  if (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  // Reached by "1..", which still ends in a dot after one is removed; it counts as a domain, not
  // as a number.
  if (last.empty()) return false;
  bool allDigits = true;
  for (char c : last) allDigits = allDigits && isAsciiDigit(c);
  if (allDigits) return true;
  // Only a 0x number can parse when not all digits.
  return parseIPv4Number(last).has_value();
}

std::optional<std::uint32_t> parseIPv4(std::string_view input) {
  if (input.size() > 1 && input.back() == '.') input.remove_suffix(1);
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = input.find('.', start);
    const std::string_view part =
        input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Tested before the store, so a fifth part fails instead of writing past the array.
    if (count == 4) return std::nullopt;
    const std::optional<std::uint64_t> number = parseIPv4Number(part);
    if (!number) return std::nullopt;
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last number fills all the bytes the earlier ones leave: with two parts it may go up to
  // 2^24 - 1, so "127.1" becomes 127 * 2^24 + 1, or 127.0.0.1. With one part the limit is 2^32,
  // which also catches a saturated value.
  const std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

void appendIPv4(std::string& out, std::uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    appendDecimal(out, (address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
}

using IPv6Address = std::array<std::uint16_t, 8>;

// Reads the text between the brackets. `compress` holds the index just after the zero piece that
// "::" itself takes up, and the pieces read after it are moved to the end once the input is used
// up.
std::optional<IPv6Address> parseIPv6(std::string_view input) {
  IPv6Address address{};
  std::size_t pieceIndex = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  // Gives -1 past the end, so looking ahead needs no bounds check. The unsigned cast keeps a 0xFF
  // byte from being taken for that end mark.
  const auto c = [&input](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };
  if (c(p) == ':') {
    if (c(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++pieceIndex;
  }
  while (c(p) != -1) {
    // Guards the writes to `address` below; a ninth piece, or a "::" after eight, fails here.
    if (pieceIndex == 8) return std::nullopt;
    if (c(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++pieceIndex;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && c(p) != -1 && isAsciiHexDigit(static_cast<char>(c(p)))) {
      value = value * 0x10 + static_cast<unsigned>(hexValue(static_cast<char>(c(p))));
      ++p;
      ++length;
    }
    if (c(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read as hexadecimal belong to a dotted IPv4 tail, so step back and read
      // them again as decimal.
      p -= length;
      // The tail fills two pieces, so it has to start at index 6 or lower.
      if (pieceIndex > 6) return std::nullopt;
      int numbersSeen = 0;
      while (c(p) != -1) {
        int ipv4Piece = -1;
        if (numbersSeen > 0) {
          if (c(p) == '.' && numbersSeen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (c(p) == -1 || !isAsciiDigit(static_cast<char>(c(p)))) return std::nullopt;
        while (c(p) != -1 && isAsciiDigit(static_cast<char>(c(p)))) {
          const int number = c(p) - '0';
          if (ipv4Piece == -1) {
            ipv4Piece = number;
          } else if (ipv4Piece == 0) {
            // A leading zero may not be followed by another digit: "0" passes, "01" fails.
            return std::nullopt;
          } else {
            ipv4Piece = ipv4Piece * 10 + number;
          }
          if (ipv4Piece > 255) return std::nullopt;
          ++p;
        }
        address[pieceIndex] = static_cast<std::uint16_t>(address[pieceIndex] * 0x100 + ipv4Piece);
        ++numbersSeen;
        if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
      }
      if (numbersSeen != 4) return std::nullopt;
      break;
    }
    if (c(p) == ':') {
      ++p;
      // A single colon at the end has no piece after it, as in "1:".
      if (c(p) == -1) return std::nullopt;
    } else if (c(p) != -1) {
      return std::nullopt;
    }
    address[pieceIndex] = static_cast<std::uint16_t>(value);
    ++pieceIndex;
  }
  if (compress) {
    // Moves the pieces after "::" to the end, last one first, and leaves zeros behind. For
    // "1::2:3", `compress` is 2 and `pieceIndex` 4, so index 3 swaps with 7 and index 2 with 6,
    // giving 1:0:0:0:0:0:2:3.
    std::size_t swaps = pieceIndex - *compress;
    pieceIndex = 7;
    while (pieceIndex != 0 && swaps > 0) {
      std::swap(address[pieceIndex], address[*compress + swaps - 1]);
      --pieceIndex;
      --swaps;
    }
  } else if (pieceIndex != 8) {
    return std::nullopt;
  }
  return address;
}

void appendIPv6(std::string& out, const IPv6Address& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> compress;
  // Starting at 1 leaves a lone zero piece written out as "0", and the strict comparison below
  // keeps the first of two equally long runs.
  std::size_t longest = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > longest) {
      longest = end - i;
      compress = i;
    }
    i = end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('[');
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // After the first piece the preceding ':' is already written, so one more completes the
      // "::"; 1:0:0:0:0:0:0:1 becomes "[1::1]".
      out.append(i == 0 ? "::" : ":");
      ignore0 = true;
      continue;
    }
    const std::uint16_t piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // Skips leading zeros but keeps the last digit, so a zero piece outside the run prints as
      // "0".
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
}

// Checks all bytes before appending, so a failure has nothing to undo.
std::optional<HostKind> parseOpaqueHost(std::string_view input, std::string& out) {
  for (char c : input) {
    if (isForbiddenHostCodePoint(static_cast<unsigned char>(c))) return std::nullopt;
  }
  appendPercentEncoded(out, input, EncodeSet::C0Control);
  return input.empty() ? HostKind::Empty : HostKind::Opaque;
}

enum class DomainByte : std::uint8_t { Plain, Upper, Forbidden, Other };

constexpr std::array<DomainByte, 256> makeDomainBytes() {
  // Value-initialization fills the table with Plain, which therefore has to stay the first
  // enumerator.
  std::array<DomainByte, 256> table{};
  for (int c = 0; c < 256; ++c) {
    // '%' has to be tested first, since the forbidden-domain set contains it too and a percent
    // escape must reach the decoder.
    if (c >= 0x80 || c == '%') {
      table[c] = DomainByte::Other;
    } else if (isForbiddenDomainCodePoint(static_cast<unsigned char>(c))) {
      table[c] = DomainByte::Forbidden;
    } else if (c >= 'A' && c <= 'Z') {
      table[c] = DomainByte::Upper;
    }
  }
  return table;
}
constexpr std::array<DomainByte, 256> kDomainBytes = makeDomainBytes();

// Lowercases an ASCII domain without '%' into `out` in one pass. Gives false, leaving `out` as
// it was, when the domain needs percent-decoding or Unicode processing, or is forbidden
// (then `forbidden` is set). A forbidden ASCII byte only counts once the whole input is known
// to be plain: mapping can fold it with what follows ('<' and U+0338 become U+226E).
bool appendPlainDomain(std::string_view input, std::string& out, bool& forbidden) {
  const std::size_t start = out.size();
  out.resize(start + input.size());
  char* target = out.data() + start;
  bool sawForbidden = false;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    switch (kDomainBytes[static_cast<unsigned char>(c)]) {
      case DomainByte::Plain:
        target[i] = c;
        break;
      case DomainByte::Upper:
        target[i] = static_cast<char>(c + ('a' - 'A'));
        break;
      case DomainByte::Forbidden:
        sawForbidden = true;
        break;
      case DomainByte::Other:
        out.resize(start);
        return false;
    }
  }
  if (!sawForbidden) return true;
  out.resize(start);
  forbidden = true;
  return false;
}

// The domain parser with beStrict false, then the IPv4 parser when the domain ends in a
// number. An ASCII domain is only lowercased: the URL Standard keeps it whatever Unicode
// ToASCII would say of it.
std::optional<HostKind> parseDomain(std::string_view input, std::string& out) {
  const std::size_t start = out.size();
  bool forbidden = false;
  if (!appendPlainDomain(input, out, forbidden)) {
    if (forbidden) return std::nullopt;
    std::string decoded;
    appendPercentDecoded(decoded, input);
    if (unicode::isAscii(decoded)) {
      appendAsciiLowercase(out, decoded);
    } else if (!domainToAsciiUts46(decoded, out)) {
      return std::nullopt;
    }
    // Checked after decoding and mapping, because either can bring in a forbidden byte: "%3C"
    // decodes to '<'.
    for (char c : std::string_view(out).substr(start)) {
      forbidden = forbidden || isForbiddenDomainCodePoint(static_cast<unsigned char>(c));
    }
  }
  const std::string_view domain = std::string_view(out).substr(start);
  // Something non-empty can still end up empty here, when the mapping ignores all its code points.
  if (forbidden || domain.empty()) {
    out.resize(start);
    return std::nullopt;
  }
  if (!endsInANumber(domain)) return HostKind::Domain;
  const std::optional<std::uint32_t> address = parseIPv4(domain);
  // `domain` views this tail of `out`, so it has to be parsed before the cut and not read after
  // it.
  out.resize(start);
  if (!address) return std::nullopt;
  appendIPv4(out, *address);
  return HostKind::IPv4;
}

}  // namespace

std::optional<HostKind> parseHost(std::string_view input, bool isOpaque, std::string& out) {
  // Tested ahead of `isOpaque`, so brackets mean IPv6 for both kinds of URL. "[]" fails in
  // parseIPv6, which finds neither eight pieces nor a "::".
  if (!input.empty() && input[0] == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    const std::optional<IPv6Address> address = parseIPv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    appendIPv6(out, *address);
    return HostKind::IPv6;
  }
  if (isOpaque) return parseOpaqueHost(input, out);
  return parseDomain(input, out);
}

}  // namespace quorvel::utils::uri
