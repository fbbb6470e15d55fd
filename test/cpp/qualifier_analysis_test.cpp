#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "utils/qualifier/utils_impl.h"

namespace quorvel::utils::qualifier {

// Readable failure messages: (LanguageCode, "zh").
void PrintTo(const Qualifier& qualifier, std::ostream* os) {
  *os << "(" << qualifierTypeName(qualifier.qualifierType) << ", "
      << testing::PrintToString(qualifier.qualifierValue) << ")";
}

namespace {

using enum QualifierType;

// The allocation-free analysis gives the same qualifiers, as views of the name itself, and
// leaves a span that is too small untouched.
void expectSamePieces(const std::string& name, const std::vector<Qualifier>& expected) {
  std::array<QualifierPiece, 16> pieces{};
  const std::size_t count = analyzeQualifierPieces(name, pieces);
  ASSERT_EQ(count, expected.size()) << testing::PrintToString(name);
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(pieces[i].qualifierType, expected[i].qualifierType);
    EXPECT_EQ(pieces[i].qualifierValue, expected[i].qualifierValue);
    EXPECT_GE(pieces[i].qualifierValue.data(), name.data());
    EXPECT_LE(pieces[i].qualifierValue.data() + pieces[i].qualifierValue.size(),
              name.data() + name.size());
  }
  if (count == 0) return;
  std::array<QualifierPiece, 16> small{};
  EXPECT_EQ(analyzeQualifierPieces(name, std::span(small).first(count - 1)), count);
  EXPECT_TRUE(small[0].qualifierValue.empty());
}

TEST(AnalyzeQualifier, TakesNamesApart) {
  struct Case {
    std::string name;
    std::vector<Qualifier> expected;
  };
  const Case cases[] = {
      {"zh_CN", {{LanguageCode, "zh"}, {RegionCode, "CN"}}},
      {"zh_Hans_CN", {{LanguageCode, "zh"}, {LanguageCode, "Hans"}, {RegionCode, "CN"}}},
      // In a group a two-letter piece is tried as a language first.
      {"de_DE", {{LanguageCode, "de"}, {LanguageCode, "DE"}}},
      {"CN_zh", {{RegionCode, "CN"}, {LanguageCode, "zh"}}},
      {"en_us", {}},
      {"IT", {{LanguageCode, "IT"}}},
      {"CN", {{RegionCode, "CN"}}},
      {"cn", {}},
      // Only the first part may be a bare language or region.
      {"zh-CN", {}},
      {"mcc460_mnc00", {{MCC, "mcc460"}, {MNC, "mnc00"}}},
      {"mcc460_mnc00_zh_CN",
       {{MCC, "mcc460"}, {MNC, "mnc00"}, {LanguageCode, "zh"}, {RegionCode, "CN"}}},
      {"mcc460_mnc00-zh_Hans_CN-vertical-phone-dark-xxldpi",
       {{MCC, "mcc460"},
        {MNC, "mnc00"},
        {LanguageCode, "zh"},
        {LanguageCode, "Hans"},
        {RegionCode, "CN"},
        {Orientation, "vertical"},
        {DeviceType, "phone"},
        {ColorMode, "dark"},
        {ScreenDensity, "xxldpi"}}},
      {"mcc460", {}},
      {"mnc00", {}},
      {"mcc999_mnc01", {}},
      {"mcc460__mnc00", {}},
      {"mcc460_mnc04", {}},  // 04 is not a network of 460
      {"mcc460_mnc00_", {{MCC, "mcc460"}, {MNC, "mnc00"}}},
      {"mcc460_mnc00__zh", {{MCC, "mcc460"}, {MNC, "mnc00"}, {LanguageCode, "zh"}}},
      {"mcc460_mnc00_123", {}},
      {"mcc0460_mnc0", {{MCC, "mcc0460"}, {MNC, "mnc0"}}},
      {"mccmcc460_mnc00", {{MCC, "mccmcc460"}, {MNC, "mnc00"}}},
      {"mcc+460_mnc+0", {{MCC, "mcc+460"}, {MNC, "mnc+0"}}},
      // The MCC-MNC rule applies only to a first part beginning with "mcc".
      {"zh_mcc460_mnc00", {}},
      {"mcc460_zh_mnc00", {}},
      {"zh_CN-mcc460_mnc00", {}},
      {"mcc460_mnc00-dark", {{MCC, "mcc460"}, {MNC, "mnc00"}, {ColorMode, "dark"}}},
      {"Dark", {{ColorMode, "Dark"}}},
      {"DARK", {{ColorMode, "DARK"}}},
      {"dark", {{ColorMode, "dark"}}},
      {"dark-phone", {}},
      {"phone-dark", {{DeviceType, "phone"}, {ColorMode, "dark"}}},
      {"vertical-vertical", {}},
      {"xxxldpi-dark", {}},
      {"horizontal-2in1-light-sdpi",
       {{Orientation, "horizontal"},
        {DeviceType, "2in1"},
        {ColorMode, "light"},
        {ScreenDensity, "sdpi"}}},
      {"zh-vertical-TV", {{LanguageCode, "zh"}, {Orientation, "vertical"}, {DeviceType, "TV"}}},
      {"vertical-zh_CN", {}},
      {"zh_CN-en_US",
       {{LanguageCode, "zh"}, {RegionCode, "CN"}, {LanguageCode, "en"}, {RegionCode, "US"}}},
      {"zh-en_US", {{LanguageCode, "zh"}, {LanguageCode, "en"}, {RegionCode, "US"}}},
      {"", {}},
      {"-", {}},
      {"--", {}},
      {"_", {}},
      {"zh-", {{LanguageCode, "zh"}}},
      {"-zh", {{LanguageCode, "zh"}}},
      {"zh--dark", {{LanguageCode, "zh"}, {ColorMode, "dark"}}},
      {"zh-_", {{LanguageCode, "zh"}}},
      {"fil_PH", {{LanguageCode, "fil"}, {RegionCode, "PH"}}},
      {"zh_123", {}},
      {"Hant", {}},
      {"base", {}},
      {"rawfile", {}},
      {"zh_TOOLONG", {}},
      // Three or four bytes of alphabetic code points: "中" is three bytes.
      {"zh_\u4E2D", {{LanguageCode, "zh"}, {LanguageCode, "\u4E2D"}}},
      {"zh_\u4E2D\u6587", {}},  // six bytes
      {"zh_\u00E9", {}},        // two bytes, not a language
      // Non-ASCII pieces that capitalise to language codes: "ıt" to "It" as a first part;
      // "ſK" (long s, Kelvin sign; five bytes) to "Sk" through the last row of a group.
      {"\u0131t", {{LanguageCode, "\u0131t"}}},
      {"CN_\u017F\u212A", {{RegionCode, "CN"}, {LanguageCode, "\u017F\u212A"}}},
      {"CN_\u212A\u212A", {}},  // the Kelvin sign stays itself when upper-cased
      // A Kelvin sign lower-cases to k, so this is "dark".
      {"dar\u212A", {{ColorMode, "dar\u212A"}}},
      {"zh_\xE4\xB8", {}},  // a truncated sequence is not alphabetic
  };
  for (const Case& c : cases) {
    EXPECT_EQ(analyzeQualifier(c.name), c.expected) << testing::PrintToString(c.name);
    expectSamePieces(c.name, c.expected);
  }
}

TEST(QualifierType, NamesFollowDeclarationOrder) {
  const std::string_view names[] = {"MCC",           "MNC",       "RegionCode",   "Orientation",
                                    "ScreenDensity", "ColorMode", "LanguageCode", "DeviceType"};
  ASSERT_EQ(std::size(names), kQualifierTypes.size());
  for (std::size_t i = 0; i < kQualifierTypes.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(kQualifierTypes[i]), i);
    EXPECT_EQ(qualifierTypeName(kQualifierTypes[i]), names[i]);
  }
}

}  // namespace
}  // namespace quorvel::utils::qualifier
