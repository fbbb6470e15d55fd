// Feeds arbitrary bytes to the JSON5 reader. A parsed value must be well formed: nesting within
// the bound, object members in strictly ascending key order, only finite doubles, and text that
// is valid UTF-8 whenever the input was. A failure must carry a position. A text that is one
// number literal must read as the C library reads that literal, under the rules on ranges.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "utils/json/json5_reader.h"
#include "utils/utf8.h"

namespace {

using quorvel::utils::json::JsonValue;

// Iterative, so that checking a deep value cannot itself run out of stack.
void checkValue(const JsonValue& root, bool utf8Input) {
  // A value still to be checked. The pointer stays good because root is const and outlives the
  // loop.
  struct Item {
    const JsonValue* value;
    std::uint32_t depth;  // containers enclosing this value
  };
  std::vector<Item> stack{{&root, 0}};
  while (!stack.empty()) {
    // Copied before the pop, since the pushes below may overwrite or move the stack's storage.
    const Item item = stack.back();
    stack.pop_back();
    const JsonValue& value = *item.value;
    switch (value.kind()) {
      case JsonValue::Kind::Double:
        FUZZ_CHECK(std::isfinite(value.asDouble()), "a double is not finite");
        break;
      case JsonValue::Kind::String:
        FUZZ_CHECK(!utf8Input || quorvel::utils::utf8::isValid(value.asString()),
                   "a string of UTF-8 input is not UTF-8");
        break;
      case JsonValue::Kind::Array:
        // The outermost container has depth 0, so exactly kMaxJson5Depth nested containers pass; a
        // scalar inside the innermost one may have a depth equal to the bound.
        FUZZ_CHECK(item.depth < quorvel::utils::json::kMaxJson5Depth, "array nested too deep");
        for (const JsonValue& element : value.asArray())
          stack.push_back({&element, item.depth + 1});
        break;
      case JsonValue::Kind::Object: {
        FUZZ_CHECK(item.depth < quorvel::utils::json::kMaxJson5Depth, "object nested too deep");
        const auto members = value.asObject();
        for (std::size_t i = 0; i < members.size(); ++i) {
          // Strict order also rules out duplicate keys.
          FUZZ_CHECK(i == 0 || members[i - 1].key.text() < members[i].key.text(),
                     "object keys not strictly ascending");
          FUZZ_CHECK(!utf8Input || quorvel::utils::utf8::isValid(members[i].key.text()),
                     "a key of UTF-8 input is not UTF-8");
          // Addresses are compared, so find has to return the stored member itself and not an
          // equal value elsewhere.
          FUZZ_CHECK(value.find(members[i].key.text()) == &members[i].value, "find misses a key");
          stack.push_back({&members[i].value, item.depth + 1});
        }
        break;
      }
      default:
        break;
    }
  }
}

// Counts the digits from i on, 0 when there are none or i is at the end. Setting bit 0x20 folds
// upper-case letters to lower case, so 'F' counts as 'f'.
std::size_t digitsAt(std::string_view t, std::size_t i, bool hex = false) {
  std::size_t n = 0;
  while (i + n < t.size() && ((t[i + n] >= '0' && t[i + n] <= '9') ||
                              (hex && ((t[i + n] | 0x20) >= 'a' && (t[i + n] | 0x20) <= 'f')))) {
    ++n;
  }
  return n;
}

// Each kind has its own rule in checkNumber for the accepted range and the resulting JsonValue
// kind.
enum class Literal { Hex, Integer, Decimal, NonFinite };

// The kind of number literal `t` is in the JSON5 grammar, or nothing when it is none.
std::optional<Literal> numberLiteral(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const std::string_view rest = t.substr(i);
  if (rest == "Infinity" || rest == "NaN") return Literal::NonFinite;
  // A bare "0x" is too short for this branch and fails further down, where the 'x' is left over
  // after the digit 0.
  if (rest.size() > 2 && rest[0] == '0' && (rest[1] | 0x20) == 'x') {
    return digitsAt(rest, 2, true) == rest.size() - 2 ? std::optional(Literal::Hex) : std::nullopt;
  }
  const std::size_t whole = digitsAt(t, i);
  // A leading zero is allowed only alone: "0" passes, "012" does not.
  if (whole > 1 && t[i] == '0') return std::nullopt;
  i += whole;
  std::size_t fraction = 0;
  bool integer = true;
  if (i < t.size() && t[i] == '.') {
    integer = false;
    fraction = digitsAt(t, ++i);
    i += fraction;
  }
  // Digits may be missing on one side of the point, as in "5." or ".5", but not on both.
  if (whole == 0 && fraction == 0) return std::nullopt;
  if (i < t.size() && (t[i] | 0x20) == 'e') {
    integer = false;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t exponent = digitsAt(t, i);
    if (exponent == 0) return std::nullopt;
    i += exponent;
  }
  // The whole text must be used up. For "-1.5e3" i goes from 1 past the whole part to 2, past the
  // fraction to 4 and past the exponent to 6, the length, which makes it a Decimal.
  if (i != t.size()) return std::nullopt;
  return integer ? Literal::Integer : Literal::Decimal;
}

// Compares the reader with strtoull, strtoll and strtod. Texts that are not a single number
// literal return early and are left to the other checks.
void checkNumber(std::string_view text,
                 const quorvel::utils::Expected<quorvel::utils::json::JsonDocument,
                                                quorvel::utils::json::Json5Error>& parsed) {
  // Only these four characters are trimmed; a literal beside other white space or a comment is not
  // compared.
  const std::size_t first = text.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos) return;
  const std::string_view t = text.substr(first, text.find_last_not_of(" \t\n\r") + 1 - first);
  const std::optional<Literal> literal = numberLiteral(t);
  if (!literal) return;
  const std::string token(t);
  switch (*literal) {
    case Literal::NonFinite:
      // "Infinity", "-Infinity", "NaN" and "-NaN" must be accepted, and as null; with a plus sign
      // they must be refused.
      FUZZ_CHECK(parsed.hasValue() == (token[0] != '+'), "non-finite literal accepted wrongly");
      if (parsed.hasValue()) FUZZ_CHECK(parsed.value().isNull(), "non-finite literal not null");
      break;
    case Literal::Hex: {
      const bool signedHex = token[0] == '+' || token[0] == '-';
      // Leading zeros do not count towards the limit of eight digits: 0x00000000FFFFFFFF has eight
      // significant ones and is accepted, 0x100000000 has nine and is refused. With a sign the
      // search starts at the 'x', which does not matter because a signed literal has to be refused
      // anyway.
      const std::size_t digits = token.find_first_not_of('0', 2);
      const bool tooLarge = digits != std::string::npos &&
                            (token.size() - digits > 8 ||
                             std::strtoull(token.c_str() + 2, nullptr, 16) > 0xFFFFFFFFu);
      FUZZ_CHECK(parsed.hasValue() == (!signedHex && !tooLarge), "hex literal range rule");
      if (parsed.hasValue()) {
        const std::uint64_t want = std::strtoull(token.c_str() + 2, nullptr, 16);
        const JsonValue& v = parsed.value();
        // Either integer kind is accepted as long as the value is the same.
        FUZZ_CHECK((v.kind() == JsonValue::Kind::Unsigned && v.asUnsigned() == want) ||
                       (v.kind() == JsonValue::Kind::Signed && v.asSigned() >= 0 &&
                        static_cast<std::uint64_t>(v.asSigned()) == want),
                   "hex literal value");
      }
      break;
    }
    case Literal::Integer: {
      // strtoll sets errno only on failure, so an old ERANGE would otherwise be taken for this
      // literal's. 9223372036854775807 must be accepted and 9223372036854775808 refused.
      errno = 0;
      const long long want = std::strtoll(token.c_str(), nullptr, 10);
      const bool inRange = errno != ERANGE;
      FUZZ_CHECK(parsed.hasValue() == inRange, "decimal integer range rule");
      if (parsed.hasValue()) {
        FUZZ_CHECK(
            parsed.value().kind() == JsonValue::Kind::Signed && parsed.value().asSigned() == want,
            "decimal integer value");
      }
      break;
    }
    case Literal::Decimal: {
      const double want = std::strtod(token.c_str(), nullptr);
      // Overflow, as in "1e999", makes strtod return infinity and must be refused; underflow, as
      // in "1e-999", stays finite and must be accepted.
      FUZZ_CHECK(parsed.hasValue() == std::isfinite(want), "decimal literal finiteness rule");
      if (parsed.hasValue()) {
        const JsonValue& v = parsed.value();
        FUZZ_CHECK(v.kind() == JsonValue::Kind::Double, "decimal literal not a double");
        const double got = v.asDouble();
        // Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
        FUZZ_CHECK(std::memcmp(&got, &want, sizeof got) == 0, "decimal literal value");
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = quorvel::utils::json::parseJson5(text);
  checkNumber(text, parsed);
  if (parsed) {
    checkValue(*parsed, quorvel::utils::utf8::isValid(text));
    const quorvel::utils::json::JsonDocument copy = *parsed;
    FUZZ_CHECK(copy == *parsed, "a copy differs from its original");
  }
  // A document that views its text reads as one that copies it, and outlives every other
  // holder of that text.
  auto owner = std::make_shared<const std::string>(text);
  auto viewing = quorvel::utils::json::parseJson5(*owner, owner);
  // Dropped before the comparison below, so that the strings of the viewing document are read when
  // this function no longer holds the text.
  owner.reset();
  // This has to come before the dereference of viewing, which is only valid when both parses
  // succeeded.
  FUZZ_CHECK(viewing.hasValue() == parsed.hasValue(), "viewing the text changes the outcome");
  if (parsed) {
    FUZZ_CHECK(*viewing == *parsed, "a document viewing its text differs from a copying one");
  } else {
    FUZZ_CHECK(parsed.error().line >= 1 && parsed.error().column >= 1, "position not 1-based");
    FUZZ_CHECK(!parsed.error().message.empty(), "failure without a message");
  }
  return 0;
}
