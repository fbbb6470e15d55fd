/*
 * Pins the contents of the language, region, country code and network code tables. Since the
 * lookups answer just yes or no, the tests try whole ranges of keys and compare the number of hits
 * with a known total, so an entry added or dropped by mistake changes the count. Hand-picked keys
 * then cover the edges: the first and last codes, gaps, wrong case, wrong length and numbers too
 * large for a narrow integer.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "utils/qualifier/language_code.h"
#include "utils/qualifier/mcc_code.h"
#include "utils/qualifier/mnc_code.h"
#include "utils/qualifier/region_code.h"

namespace quorvel::utils::qualifier {
namespace {

// Every two-letter text with the given first-letter and second-letter cases.
std::set<std::string> twoLetterEntries(bool (*contains)(std::string_view) noexcept, char first,
                                       char second) {
  std::set<std::string> found;
  for (char a = 0; a < 26; ++a) {
    for (char b = 0; b < 26; ++b) {
      // Adding two chars gives an int, and braces refuse the narrowing back to char, hence the
      // casts. With 'A' and 'a' the first text is "Aa" and the last "Zz".
      const std::string text = {static_cast<char>(first + a), static_cast<char>(second + b)};
      if (contains(text)) found.insert(text);
    }
  }
  return found;
}

TEST(LanguageTable, HoldsTheCapitalisedCodes) {
  EXPECT_EQ(twoLetterEntries(languageTableContains, 'A', 'a').size(), 183u);
  // The lookup itself folds no case: a caller has to capitalise the code before asking.
  EXPECT_TRUE(twoLetterEntries(languageTableContains, 'a', 'a').empty());
  EXPECT_TRUE(twoLetterEntries(languageTableContains, 'A', 'A').empty());
  for (const char* accepted : {"Aa", "Zh", "En", "Os", "Zu", "It", "Sk", "Ak"}) {
    EXPECT_TRUE(languageTableContains(accepted)) << accepted;
  }
  // "Zho" and "Zh " start with a listed code, so a lookup that compared just two characters would
  // wrongly take them.
  for (const char* rejected : {"Bh", "Zho", "zh", "ZH", "Z", "", "Zh "}) {
    EXPECT_FALSE(languageTableContains(rejected)) << rejected;
  }
}

TEST(RegionTable, HoldsTheAssignedCodesExactly) {
  EXPECT_EQ(twoLetterEntries(regionTableContains, 'A', 'A').size(), 249u);
  EXPECT_TRUE(twoLetterEntries(regionTableContains, 'a', 'a').empty());
  EXPECT_TRUE(twoLetterEntries(regionTableContains, 'A', 'a').empty());
  for (const char* accepted : {"AD", "ZW", "CN", "GB", "SS", "BQ", "CW", "SX", "AX"}) {
    EXPECT_TRUE(regionTableContains(accepted)) << accepted;
  }
  for (const char* rejected : {"XK", "cn", "Cn", "AN", "YU", "UK", "C", "CNN", ""}) {
    EXPECT_FALSE(regionTableContains(rejected)) << rejected;
  }
}

TEST(MccTable, Holds234CodesBetween202And750) {
  std::uint32_t count = 0;
  // Running on to 1999 also counts stray entries of four digits.
  for (std::uint32_t mcc = 0; mcc < 2000; ++mcc) count += mccTableContains(mcc) ? 1 : 0;
  EXPECT_EQ(count, 234u);
  for (std::uint32_t accepted :
       {202u, 460u, 750u, 212u, 214u, 602u, 643u, 645u, 655u, 539u, 552u}) {
    EXPECT_TRUE(mccTableContains(accepted)) << accepted;
  }
  // 201 and 751 lie just outside the range, and 644 is a gap between the accepted 643 and 645.
  for (std::uint32_t rejected : {0u, 201u, 203u, 644u, 656u, 751u, 901u, 999u, 4294967295u}) {
    EXPECT_FALSE(mccTableContains(rejected)) << rejected;
  }
}

TEST(MncTable, AllowsTheListedNetworks) {
  struct Case {
    std::uint32_t mcc;
    std::uint32_t mnc;
    bool allowed;
  };
  // Many rows sit on both sides of a limit, such as 460/20 and 460/21. 460/65536 would turn into
  // the allowed 460/0 if the network code were cut to 16 bits.
  const Case cases[] = {
      {460, 0, true},      {460, 11, true},   {460, 4, false},   {460, 20, true},
      {460, 21, false},    {262, 901, true},  {262, 900, false}, {404, 750, true},
      {405, 929, true},    {406, 930, false}, {213, 3, false},   {310, 260, false},
      {310, 250, true},    {316, 970, true},  {202, 1, true},    {202, 10, true},
      {202, 11, false},    {748, 10, true},   {748, 11, false},  {206, 10, true},
      {650, 1, true},      {650, 2, false},   {441, 57, false},  {441, 99, true},
      {257, 501, true},    {0, 0, false},     {901, 1, false},   {460, 1000, false},
      {65996, 0, false},  // 460 plus 2^16: the country code is compared in full
      {460, 65536, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mncTableAllows(c.mcc, c.mnc), c.allowed) << c.mcc << "/" << c.mnc;
  }
}

TEST(MncTable, CoversEveryCountryCodeButTheListedOnes) {
  // Country codes that are valid on their own but for which the table allows no network.
  const std::set<std::uint32_t> withoutNetworks = {213, 225, 290, 332, 340, 354, 358, 365, 412,
                                                   413, 424, 425, 430, 431, 514, 534, 535, 543,
                                                   548, 550, 551, 653, 654, 742, 750};
  std::uint32_t pairs = 0;
  for (std::uint32_t mcc = 0; mcc < 1000; ++mcc) {
    bool any = false;
    // The loop goes past 999 so that the check for three digits below has something to catch.
    for (std::uint32_t mnc = 0; mnc < 1100; ++mnc) {
      if (!mncTableAllows(mcc, mnc)) continue;
      any = true;
      ++pairs;
      EXPECT_LT(mnc, 1000u);
    }
    // A number that is no country code must have no networks either.
    const bool expected = mccTableContains(mcc) && !withoutNetworks.contains(mcc);
    EXPECT_EQ(any, expected) << mcc;
  }
  // The number of allowed (country, network) pairs: a checksum of the whole table.
  EXPECT_EQ(pairs, 1929u);
}

}  // namespace
}  // namespace quorvel::utils::qualifier
