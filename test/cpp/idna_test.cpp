#include "utils/uri/idna.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::utils::uri {
namespace {

std::optional<std::string> toAscii(std::string_view domain) {
  std::string out;
  if (!domainToAsciiUts46(domain, out)) return std::nullopt;
  return out;
}

// The bidi rule holds for every label once one label is right-to-left (or holds an Arabic
// digit); the converted data leaves these cases out.
TEST(DomainToAscii, BidiRuleOverABidiDomainName) {
  struct Case {
    std::string_view domain;
    std::optional<std::string_view> ascii;
  };
  const Case cases[] = {
      {"\u05D0.a", "xn--4db.a"},
      {"xn--bcher-kva.\u05D0", "xn--bcher-kva.xn--4db"},
      {"1a.b", "1a.b"},                 // no right-to-left label: no rule
      {"0a.\u05D0", std::nullopt},      // a left-to-right label must start with L
      {"\u0661.a", std::nullopt},       // an Arabic digit cannot start a label
      {"\u05D0a", std::nullopt},        // no L in a right-to-left label
      {"\u05D0-", std::nullopt},        // nor may it end in a separator
      {"\u05D01", "xn--1-zhc"},         // but in a European digit
      {"\u05D0\u05B0", "xn--7cb7d"},    // or with marks after its last letter
      {"\u0627\u0661", "xn--mgb0j"},    // Arabic digits
      {"\u0627\u06611", std::nullopt},  // not with European ones
      {"a!.\u05D0", std::nullopt},      // a left-to-right label must end in L or EN
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toAscii(c.domain), c.ascii) << c.domain;
  }
}

// A label in Punycode beside Unicode ones is decoded and checked like any other.
TEST(DomainToAscii, ChecksPunycodeLabels) {
  struct Case {
    std::string_view domain;
    std::optional<std::string_view> ascii;
  };
  const Case cases[] = {
      {"\u00FC.xn--bcher-kva", "xn--tda.xn--bcher-kva"},
      {"\u00DC.XN--BCHER-KVA", "xn--tda.xn--bcher-kva"},  // mapped before it is decoded
      {"\u00FC.xn--a", std::nullopt},                     // decodes to U+0080, disallowed
      {"\u00FC.xn--u-ccb", std::nullopt},                 // u and U+0308: not NFC
      {"\u00FC.xn--", std::nullopt},                      // decodes to nothing
      {"\u00FC.xn--abc-", std::nullopt},                  // decodes to ASCII
      {"\u00FC.xn--99999999999", std::nullopt},           // overflows
      {"\u0308a.com", std::nullopt},                      // a mark cannot start a label
      {"a\u0308.com", "xn--4ca.com"},                     // composed first
      {"\u00FC..com.", "xn--tda..com."},                  // lengths are not checked
      {"\u00FC.\xFF", std::nullopt},                      // ill-formed UTF-8 is U+FFFD
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toAscii(c.domain), c.ascii) << c.domain;
  }
}

}  // namespace
}  // namespace quorvel::utils::uri
