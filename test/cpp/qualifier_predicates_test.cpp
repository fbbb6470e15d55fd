/*
 * Checks the functions that decide whether a text or number is a valid qualifier, by running them
 * over accepted and rejected input. The word lists and the language code ignore letter case, while
 * the region code and the mcc and mnc prefixes must match exactly. The mcc and mnc tests cover two
 * stages at once: reading a number from what is left without the prefix, and finding that number
 * in the tables.
 */
#include <gtest/gtest.h>

#include "utils/qualifier/utils_impl.h"

namespace quorvel::utils::qualifier {
namespace {

TEST(QualifierPredicates, WordListsIgnoreCase) {
  struct Case {
    bool (*predicate)(std::string_view);
    std::vector<std::string> accepted;
    std::vector<std::string> rejected;
  };
  const Case cases[] = {
      {isColorMode,
       {"dark", "light", "Dark", "LIGHT", "dar\u212A"},
       {"", "dim", "darker", " dark"}},
      {isOrientation, {"vertical", "horizontal", "VERTICAL"}, {"portrait", "vertica"}},
      {isDeviceType,
       {"phone", "tablet", "car", "tv", "wearable", "2in1", "TV", "2IN1"},
       {"pc", "2in", "phones"}},
      {isScreenDensity,
       {"sdpi", "mdpi", "ldpi", "xldpi", "xxldpi", "xxxldpi", "XXLDPI"},
       {"hdpi", "xxxxldpi", "dpi"}},
  };
  for (const Case& c : cases) {
    for (const std::string& text : c.accepted) EXPECT_TRUE(c.predicate(text)) << text;
    for (const std::string& text : c.rejected) EXPECT_FALSE(c.predicate(text)) << text;
  }
}

TEST(QualifierPredicates, LanguageCodeCapitalisesFirst) {
  for (const char* accepted : {"zh", "ZH", "Zh", "zH", "en", "\u0131t", "a\u212A", "\u017Fk"}) {
    EXPECT_TRUE(isLanguageCode(accepted)) << accepted;
  }
  // The Kelvin sign and U+0130 are capitals already, so in first place they do not turn into K or
  // I. U+00DF upper-cases to the two letters SS, which is not Ss.
  for (const char* rejected : {"zho", "bh", "", "z", "z1",
                               "\u212A"
                               "a",
                               "\u00DF", "\u0130t", "zh\u0301"}) {
    EXPECT_FALSE(isLanguageCode(rejected)) << rejected;
  }
}

TEST(QualifierPredicates, RegionCodeIsExact) {
  EXPECT_TRUE(isRegionCode("CN"));
  EXPECT_FALSE(isRegionCode("cn"));
  EXPECT_FALSE(isRegionCode("Cn"));
}

TEST(QualifierPredicates, MccCodeReadsTheNumberAfterRemovingEveryMcc) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // "mcc4mcc60" loses both prefixes and leaves 460. One plus sign or a row of zeros may stand
  // before the digits.
  const Case cases[] = {
      {"mcc460", true},
      {"mcc+460", true},
      {"mcc0000460", true},
      {"mccmcc460", true},
      {"mcc460mcc", true},
      {"mcc4mcc60", true},
      // One left-to-right pass: removing the inner "mcc" leaves "mc" and "c460" joined.
      {"mccmcmccc460", false},
      {"MCC460", false},
      {"Mcc460", false},
      {"mcc", false},
      {"mcc+", false},
      {"mcc-5", false},
      {"mcc++460", false},
      {"mcc4+60", false},
      {"mcc46a", false},
      {"mcc 460", false},
      {"mcc999", false},
      {"mcc4294967296", false},          // 2^32 does not fit
      {"mcc4294967295", false},          // fits, but is no country code
      {"mcc\u0664\u0666\u0660", false},  // Arabic-Indic digits are not ASCII digits
      {"460", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isMccCode(c.text), c.accepted) << c.text;
}

TEST(QualifierPredicates, MncCodeComparesNumbers) {
  struct Case {
    std::string text;
    std::uint32_t mcc;
    bool accepted;
  };
  // mnc0, mnc00 and mnc000 all read as network 0, which country 460 has and country 0 lacks.
  const Case cases[] = {
      {"mnc00", 460, true},          {"mnc0", 460, true},     {"mnc000", 460, true},
      {"mnc+11", 460, true},         {"mncmnc11", 460, true}, {"mnc04", 460, false},
      {"mnc00", 0, false},           {"mnc", 460, false},     {"mnc+", 460, false},
      {"MNC00", 460, false},         {"mnc-0", 460, false},   {"mnc901", 262, true},
      {"mnc4294967296", 460, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isMncCode(c.text, c.mcc), c.accepted) << c.text;
}

TEST(QualifierPredicates, NumbersAgainstTheTables) {
  EXPECT_TRUE(isMcc(460));
  EXPECT_FALSE(isMcc(901));
  // Network code first.
  EXPECT_TRUE(isMnc(0, 460));
  // Swapped arguments ask for network 460 of country 0, which must fail.
  EXPECT_FALSE(isMnc(460, 0));
  EXPECT_TRUE(isMnc(750, 404));
}

}  // namespace
}  // namespace quorvel::utils::qualifier
