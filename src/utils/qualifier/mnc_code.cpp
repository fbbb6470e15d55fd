/*
 * Decides whether a country code permits a network code with two binary searches: the first finds
 * the country's row, the second the one range in that row that could hold the number. A row pairs
 * the country code with a span over a constexpr array of ranges, so countries with equal sets
 * share one array. Both searches need ascending data, and the second also needs disjoint ranges;
 * isWellFormed proves this at compile time. Nothing is built or changed at run time, so calls need
 * no set-up and no locking.
 */
#include "utils/qualifier/mnc_code.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace quorvel::utils::qualifier {

namespace {

// Both ends are included: {9, 10} holds two codes and {5, 5} one. Codes are plain numbers, so how
// many digits a code was written with is not recorded.
struct MncRange {
  std::uint16_t first;
  std::uint16_t last;
};

// The allowed network codes as sorted, disjoint ranges; each set is named after the first
// country code that has it.
constexpr MncRange k202[] = {{1, 1}, {5, 5}, {9, 10}};
// Touching ranges still count as disjoint: a new code 11 could widen {8, 10} or stand as {11, 11}
// before {12, 12}, and either form passes the checks and gives the same answers.
constexpr MncRange k204[] = {{2, 2}, {4, 4}, {8, 10}, {12, 12}, {14, 14}, {16, 17}, {20, 20}};
// Shared by 206, 280, 629, 650.
constexpr MncRange k206[] = {{1, 1}, {10, 10}};
// Zero is a code like any other here, so a caller cannot use 0 to mean that no network code was
// given.
constexpr MncRange k208[] = {{0, 2}, {10, 11}, {13, 15}, {20, 22}, {88, 88}};
// Shared by 212, 278, 292, 308, 368, 540, 541, 546, 555, 626, 636, 638, 651, 657.
constexpr MncRange k212[] = {{1, 1}};
constexpr MncRange k214[] = {{1, 1}, {3, 9}, {15, 15}, {19, 23}};
constexpr MncRange k216[] = {{1, 1}, {30, 30}, {70, 70}};
constexpr MncRange k218[] = {{3, 3}, {5, 5}, {90, 90}};
// Shared by 219, 609, 617, 633.
constexpr MncRange k219[] = {{1, 2}, {10, 10}};
// Shared by 220, 282, 525.
constexpr MncRange k220[] = {{1, 3}, {5, 5}};
constexpr MncRange k222[] = {{1, 2}, {7, 7}, {10, 10}, {30, 30}, {77, 77}, {88, 88}, {98, 99}};
constexpr MncRange k226[] = {{1, 6}, {10, 11}};
constexpr MncRange k228[] = {{1, 3}, {6, 8}};
constexpr MncRange k230[] = {{1, 4}, {99, 99}};
constexpr MncRange k231[] = {{1, 2}, {4, 4}, {6, 6}, {99, 99}};
// Single codes with gaps must stay apart: merging {1, 1} and {3, 3} into {1, 3} would also allow
// 2.
constexpr MncRange k232[] = {{1, 1}, {3, 3}, {5, 5}, {7, 7}, {9, 9}, {11, 12}, {15, 15}, {91, 91}};
// Shared by 234, 235.
constexpr MncRange k234[] = {{0, 4},   {9, 16},  {18, 19}, {22, 22}, {24, 25},
                             {30, 34}, {50, 50}, {55, 55}, {58, 58}, {76, 78}};
constexpr MncRange k238[] = {{1, 2}, {10, 10}, {77, 77}};
constexpr MncRange k240[] = {{1, 1}, {3, 3}, {5, 10}, {21, 21}, {24, 24}};
constexpr MncRange k242[] = {{1, 9}, {11, 11}, {23, 23}};
constexpr MncRange k244[] = {{3, 3}, {5, 5}, {7, 7}, {11, 12}, {14, 15}, {21, 21}, {91, 91}};
constexpr MncRange k246[] = {{1, 3}, {5, 6}};
constexpr MncRange k247[] = {{1, 3}, {5, 5}, {7, 9}};
// Shared by 248, 372, 416, 422, 608, 632.
constexpr MncRange k248[] = {{2, 3}};
constexpr MncRange k250[] = {{1, 6},   {9, 13},  {16, 17}, {19, 20}, {23, 23},
                             {28, 28}, {30, 30}, {35, 35}, {38, 39}, {99, 99}};
constexpr MncRange k255[] = {{1, 1}, {3, 5}, {7, 7}, {21, 21}, {23, 23}};
// Codes of two and three digits mix in one set. isMncCode reads "mnc1", "mnc01" and "mnc001" all
// as 1, so each of them matches {1, 3}.
constexpr MncRange k257[] = {{1, 3}, {501, 501}};
constexpr MncRange k259[] = {{1, 5}, {99, 99}};
// A number in a gap fails on the range before it: for 13 the search stops at {15, 17}, steps back
// to {10, 12}, and 12 is less than 13.
constexpr MncRange k260[] = {{7, 7}, {10, 12}, {15, 17}};
constexpr MncRange k262[] = {{1, 9}, {11, 11}, {15, 16}, {42, 43}, {77, 77}, {92, 92}, {901, 901}};
constexpr MncRange k266[] = {{1, 1}, {6, 6}};
constexpr MncRange k268[] = {{1, 1}, {3, 3}, {6, 6}, {21, 21}};
constexpr MncRange k270[] = {{1, 1}, {77, 77}, {99, 99}};
constexpr MncRange k272[] = {{1, 2}, {7, 7}};
constexpr MncRange k274[] = {{1, 4}, {7, 8}, {11, 12}};
// Shared by 276, 370, 429, 607, 614, 623, 628, 646, 706, 714.
constexpr MncRange k276[] = {{1, 4}};
constexpr MncRange k283[] = {{10, 10}};
constexpr MncRange k284[] = {{1, 1}, {3, 5}};
// Shared by 286, 294, 602, 603, 605, 613, 645, 736.
constexpr MncRange k286[] = {{1, 3}};
// Shared by 288, 297, 350, 414, 417, 438, 472, 542, 610, 624, 625, 649, 738.
constexpr MncRange k288[] = {{1, 2}};
constexpr MncRange k293[] = {{40, 41}, {64, 64}, {70, 70}};
constexpr MncRange k295[] = {{1, 2}, {4, 5}, {77, 77}};
// The order runs on across the line breaks, so a new code goes in at its numeric place, not at the
// end of a line.
constexpr MncRange k302[] = {{220, 221}, {270, 270}, {320, 320}, {350, 350}, {360, 361},
                             {370, 370}, {380, 380}, {490, 490}, {500, 500}, {510, 510},
                             {610, 610}, {620, 620}, {640, 640}, {653, 653}, {655, 657},
                             {660, 660}, {680, 680}, {710, 710}, {720, 720}, {780, 780}};
// Shared by 310, 311, 312, 313, 314, 315, 316.
constexpr MncRange k310[] = {
    {4, 5},     {10, 10},   {12, 13},   {26, 26},   {30, 30},   {32, 32},   {34, 34},   {40, 40},
    {46, 46},   {59, 60},   {70, 70},   {80, 80},   {90, 90},   {100, 100}, {110, 110}, {120, 120},
    {140, 140}, {150, 150}, {170, 170}, {180, 180}, {190, 190}, {250, 250}, {300, 300}, {320, 320},
    {330, 330}, {340, 340}, {370, 370}, {380, 380}, {390, 390}, {400, 400}, {410, 410}, {420, 420},
    {440, 440}, {450, 450}, {460, 460}, {470, 470}, {480, 480}, {490, 490}, {500, 500}, {510, 510},
    {520, 520}, {540, 540}, {560, 560}, {570, 570}, {580, 580}, {590, 590}, {610, 610}, {620, 620},
    {630, 630}, {640, 640}, {650, 650}, {660, 660}, {670, 670}, {680, 680}, {690, 690}, {730, 730},
    {740, 740}, {760, 760}, {770, 770}, {790, 790}, {830, 830}, {840, 840}, {850, 850}, {870, 870},
    {880, 880}, {890, 890}, {900, 900}, {910, 910}, {950, 950}, {960, 960}, {970, 970}};
constexpr MncRange k330[] = {{0, 0}, {110, 110}};
constexpr MncRange k334[] = {{10, 10}, {20, 20}, {30, 30}, {40, 40}, {50, 50}};
constexpr MncRange k338[] = {{5, 5}, {50, 50}, {70, 70}};
// The whole number is compared, never a prefix: 750 is allowed, while 75 and 7500 are not.
constexpr MncRange k342[] = {{750, 750}};
constexpr MncRange k344[] = {{30, 30}};
constexpr MncRange k346[] = {{50, 50}};
constexpr MncRange k348[] = {{570, 570}, {770, 770}};
constexpr MncRange k352[] = {{30, 30}, {110, 110}};
constexpr MncRange k356[] = {{50, 50}, {70, 70}};
constexpr MncRange k360[] = {{70, 70}, {100, 100}, {110, 110}};
constexpr MncRange k362[] = {{51, 51}, {69, 69}, {91, 91}, {94, 95}};
// Shared by 363, 421, 536, 704.
constexpr MncRange k363[] = {{2, 2}};
constexpr MncRange k364[] = {{390, 390}};
// Shared by 366, 547.
constexpr MncRange k366[] = {{20, 20}};
constexpr MncRange k374[] = {{130, 130}};
constexpr MncRange k376[] = {{350, 350}, {352, 352}};
constexpr MncRange k400[] = {{2, 4}};
constexpr MncRange k401[] = {{2, 2}, {7, 8}, {77, 77}};
constexpr MncRange k402[] = {{11, 11}, {77, 77}};
// Shared by 404, 405, 406.
constexpr MncRange k404[] = {{1, 5},     {7, 7},     {9, 15},    {17, 17},   {19, 22},   {24, 39},
                             {41, 49},   {51, 60},   {62, 62},   {64, 64},   {66, 72},   {74, 74},
                             {76, 76},   {78, 78},   {80, 93},   {96, 96},   {750, 756}, {799, 812},
                             {818, 822}, {824, 824}, {827, 827}, {834, 834}, {844, 845}, {848, 848},
                             {850, 850}, {855, 855}, {864, 865}, {875, 875}, {880, 881}, {912, 914},
                             {917, 917}, {927, 927}, {929, 929}};
constexpr MncRange k410[] = {{1, 1}, {3, 3}, {6, 7}};
constexpr MncRange k415[] = {{3, 3}, {5, 5}};
constexpr MncRange k418[] = {{5, 5}, {8, 8}, {20, 20}, {30, 30}, {92, 92}};
// Shared by 419, 746.
constexpr MncRange k419[] = {{3, 4}};
// Shared by 420, 627, 648.
constexpr MncRange k420[] = {{1, 1}, {3, 4}};
// Shared by 426, 643, 712.
constexpr MncRange k426[] = {{1, 1}, {4, 4}};
constexpr MncRange k427[] = {{1, 2}, {5, 5}};
// With a single range, any number below 99 finds no range starting at or before it and is refused
// without a look at the range's end.
constexpr MncRange k428[] = {{99, 99}};
constexpr MncRange k432[] = {{11, 11}, {14, 14}, {19, 19}, {32, 32}, {35, 35}, {93, 93}};
constexpr MncRange k434[] = {{5, 6}};
constexpr MncRange k436[] = {{1, 4}, {12, 12}};
constexpr MncRange k437[] = {{3, 3}, {5, 5}, {9, 9}};
// Shared by 440, 441.
constexpr MncRange k440[] = {{0, 4}, {6, 56}, {58, 58}, {60, 69}, {71, 77}, {79, 90}, {92, 99}};
constexpr MncRange k450[] = {{2, 6}, {8, 8}};
constexpr MncRange k452[] = {{1, 8}};
constexpr MncRange k454[] = {{4, 6}, {12, 13}, {16, 16}, {29, 29}};
// Equal to the first range of k454 but no substitute for it: k454 goes on to allow 12, 13, 16 and
// 29.
constexpr MncRange k455[] = {{4, 6}};
constexpr MncRange k456[] = {{1, 2}, {4, 5}, {8, 8}, {11, 11}, {18, 18}};
constexpr MncRange k457[] = {{1, 3}, {8, 8}};
// Shared by 460, 461.
constexpr MncRange k460[] = {{0, 3}, {5, 7}, {9, 9}, {11, 11}, {15, 15}, {20, 20}};
constexpr MncRange k466[] = {{3, 3}, {5, 6}, {11, 11}, {89, 89}, {92, 93}, {97, 97}, {99, 99}};
constexpr MncRange k467[] = {{192, 193}};
// Shared by 470, 611.
constexpr MncRange k470[] = {{1, 5}};
constexpr MncRange k502[] = {{1, 1}, {11, 13}, {16, 19}, {150, 150}};
constexpr MncRange k505[] = {{1, 3},   {5, 5},   {8, 10},  {13, 15}, {24, 24},
                             {38, 38}, {71, 72}, {88, 88}, {90, 90}, {99, 99}};
constexpr MncRange k510[] = {{0, 1}, {3, 3}, {9, 10}, {20, 20}, {27, 27}};
constexpr MncRange k515[] = {{1, 3}, {5, 5}, {18, 18}};
constexpr MncRange k520[] = {{0, 2}, {15, 15}, {18, 18}, {23, 23}, {88, 88}, {99, 99}};
constexpr MncRange k528[] = {{2, 2}, {11, 11}};
constexpr MncRange k530[] = {{0, 6}, {24, 24}};
// Shared by 537, 615, 620.
constexpr MncRange k537[] = {{1, 1}, {3, 3}};
constexpr MncRange k539[] = {{88, 88}};
constexpr MncRange k544[] = {{11, 11}};
constexpr MncRange k545[] = {{9, 9}};
constexpr MncRange k549[] = {{1, 1}, {27, 27}};
constexpr MncRange k552[] = {{1, 1}, {80, 80}};
// Shared by 604, 740.
constexpr MncRange k604[] = {{0, 1}};
constexpr MncRange k606[] = {{0, 3}, {6, 6}};
constexpr MncRange k612[] = {{2, 6}};
// Shared by 616, 622, 652.
constexpr MncRange k616[] = {{1, 2}, {4, 4}};
constexpr MncRange k618[] = {{1, 2}, {4, 4}, {7, 7}, {20, 20}};
constexpr MncRange k619[] = {{1, 5}, {25, 25}};
constexpr MncRange k621[] = {{20, 20}, {25, 25}, {40, 40}, {50, 50}, {60, 60}};
constexpr MncRange k630[] = {{1, 2}, {5, 5}, {10, 10}, {86, 86}, {89, 89}};
constexpr MncRange k631[] = {{2, 2}, {4, 4}};
constexpr MncRange k634[] = {{1, 1}, {5, 5}, {7, 7}};
constexpr MncRange k635[] = {{12, 13}};
constexpr MncRange k637[] = {{1, 1}, {4, 4}, {10, 10}, {25, 25}, {30, 30}, {60, 60}, {82, 82}};
constexpr MncRange k639[] = {{2, 3}, {5, 5}, {7, 7}};
constexpr MncRange k640[] = {{2, 5}, {8, 9}, {11, 11}};
constexpr MncRange k641[] = {{1, 1}, {11, 11}, {22, 22}};
constexpr MncRange k642[] = {{1, 3}, {7, 8}, {82, 82}};
constexpr MncRange k647[] = {{0, 0}, {2, 2}, {10, 10}};
constexpr MncRange k655[] = {{1, 2}, {6, 7}, {10, 10}, {13, 13}};
constexpr MncRange k702[] = {{67, 67}, {99, 99}};
constexpr MncRange k708[] = {{1, 2}, {30, 30}, {40, 40}};
constexpr MncRange k710[] = {{21, 21}, {73, 73}};
constexpr MncRange k716[] = {{6, 7}};
// Ordered by number, not as text: 341 comes last, although as a string it would stand before "36".
constexpr MncRange k722[] = {{10, 10}, {20, 20}, {34, 34}, {36, 36}, {70, 70}, {341, 341}};
constexpr MncRange k724[] = {{0, 0}, {2, 7}, {10, 11}, {15, 16}, {23, 23}, {32, 34}, {39, 39}};
constexpr MncRange k730[] = {{1, 4}, {8, 10}, {99, 99}};
constexpr MncRange k732[] = {{2, 2}, {101, 103}, {111, 111}, {123, 123}};
constexpr MncRange k734[] = {{4, 4}, {6, 6}};
constexpr MncRange k744[] = {{1, 2}, {4, 6}};
constexpr MncRange k748[] = {{1, 1}, {7, 7}, {10, 10}};

// A row owns no ranges; its span points into one of the static arrays above. To change the codes
// of one country that shares a set, give it an array of its own and point its row there, because
// an edit to the shared array reaches every row that uses it.
struct CountryNetworks {
  std::uint16_t mcc;
  std::span<const MncRange> mncs;
};

// The order is by country code, whatever set a row points to. The assertions below check order and
// number of rows but not the pairing, so whether 278 belongs with k212 has to be checked by hand.
// A code may be in the MCC table and have no row here, as 225 does; isMcc then accepts it while
// each network code under it is refused.
constexpr CountryNetworks kMncTable[] = {
    {202, k202}, {204, k204}, {206, k206}, {208, k208}, {212, k212}, {214, k214}, {216, k216},
    {218, k218}, {219, k219}, {220, k220}, {222, k222}, {226, k226}, {228, k228}, {230, k230},
    {231, k231}, {232, k232}, {234, k234}, {235, k234}, {238, k238}, {240, k240}, {242, k242},
    {244, k244}, {246, k246}, {247, k247}, {248, k248}, {250, k250}, {255, k255}, {257, k257},
    {259, k259}, {260, k260}, {262, k262}, {266, k266}, {268, k268}, {270, k270}, {272, k272},
    {274, k274}, {276, k276}, {278, k212}, {280, k206}, {282, k220}, {283, k283}, {284, k284},
    {286, k286}, {288, k288}, {292, k212}, {293, k293}, {294, k286}, {295, k295}, {297, k288},
    {302, k302}, {308, k212}, {310, k310}, {311, k310}, {312, k310}, {313, k310}, {314, k310},
    {315, k310}, {316, k310}, {330, k330}, {334, k334}, {338, k338}, {342, k342}, {344, k344},
    {346, k346}, {348, k348}, {350, k288}, {352, k352}, {356, k356}, {360, k360}, {362, k362},
    {363, k363}, {364, k364}, {366, k366}, {368, k212}, {370, k276}, {372, k248}, {374, k374},
    {376, k376}, {400, k400}, {401, k401}, {402, k402}, {404, k404}, {405, k404}, {406, k404},
    {410, k410}, {414, k288}, {415, k415}, {416, k248}, {417, k288}, {418, k418}, {419, k419},
    {420, k420}, {421, k363}, {422, k248}, {426, k426}, {427, k427}, {428, k428}, {429, k276},
    {432, k432}, {434, k434}, {436, k436}, {437, k437}, {438, k288}, {440, k440}, {441, k440},
    {450, k450}, {452, k452}, {454, k454}, {455, k455}, {456, k456}, {457, k457}, {460, k460},
    {461, k460}, {466, k466}, {467, k467}, {470, k470}, {472, k288}, {502, k502}, {505, k505},
    {510, k510}, {515, k515}, {520, k520}, {525, k220}, {528, k528}, {530, k530}, {536, k363},
    {537, k537}, {539, k539}, {540, k212}, {541, k212}, {542, k288}, {544, k544}, {545, k545},
    {546, k212}, {547, k366}, {549, k549}, {552, k552}, {555, k212}, {602, k286}, {603, k286},
    {604, k604}, {605, k286}, {606, k606}, {607, k276}, {608, k248}, {609, k219}, {610, k288},
    {611, k470}, {612, k612}, {613, k286}, {614, k276}, {615, k537}, {616, k616}, {617, k219},
    {618, k618}, {619, k619}, {620, k537}, {621, k621}, {622, k616}, {623, k276}, {624, k288},
    {625, k288}, {626, k212}, {627, k420}, {628, k276}, {629, k206}, {630, k630}, {631, k631},
    {632, k248}, {633, k219}, {634, k634}, {635, k635}, {636, k212}, {637, k637}, {638, k212},
    {639, k639}, {640, k640}, {641, k641}, {642, k642}, {643, k426}, {645, k286}, {646, k276},
    {647, k647}, {648, k420}, {649, k288}, {650, k206}, {651, k212}, {652, k616}, {655, k655},
    {657, k212}, {702, k702}, {704, k363}, {706, k276}, {708, k708}, {710, k710}, {712, k426},
    {714, k276}, {716, k716}, {722, k722}, {724, k724}, {730, k730}, {732, k732}, {734, k734},
    {736, k286}, {738, k288}, {740, k604}, {744, k744}, {746, k419}, {748, k748}};

// Works through the rows, so a shared set is checked once for each row that uses it, and an array
// that no row points to is not checked at all. An empty set would pass, and the look-up would
// refuse every number for it.
constexpr bool isWellFormed() {
  for (std::size_t i = 0; i < std::size(kMncTable); ++i) {
    // Using >= rejects a repeated country code as well as a misplaced one; of two equal rows the
    // search would only ever reach the first. The test on i keeps the first row from reading
    // before the table.
    if (i > 0 && kMncTable[i - 1].mcc >= kMncTable[i].mcc) return false;
    const std::span<const MncRange> mncs = kMncTable[i].mncs;
    for (std::size_t k = 0; k < mncs.size(); ++k) {
      // A reversed range such as {9, 5} could never match, since no number is both at least 9 and
      // at most 5. The bound keeps codes to three digits, 999 at most.
      if (mncs[k].first > mncs[k].last || mncs[k].last >= 1000) return false;
      // Equality counts as overlap: {1, 3} followed by {3, 5} fails, while {1, 3} followed by {4,
      // 5} passes. With overlap, a range reaching further could hide behind a later, shorter one,
      // and the look-up, which tests a single range, would miss it.
      if (k > 0 && mncs[k - 1].last >= mncs[k].first) return false;
    }
  }
  return true;
}

static_assert(isWellFormed(), "binary search needs sorted, disjoint entries");
// Counts rows, not sets or codes, so that a row lost or added in an edit is noticed; change the
// number together with the table.
static_assert(std::size(kMncTable) == 209);

}  // namespace

// Takes any 32-bit values without a prior range check. They are compared at full width, not cut to
// the table's 16 bits: 65738, which is 65536 + 202, is not mistaken for 202.
bool mncTableAllows(std::uint32_t mcc, std::uint32_t mnc) noexcept {
  // Gives the first row whose code is not below mcc, which need not be a match: 213 has no row and
  // lands on 214.
  const auto* country = std::ranges::lower_bound(kMncTable, mcc, {}, &CountryNetworks::mcc);
  // The end test must come first: for 800 the search runs past the last row, 748, and there is no
  // row to read.
  if (country == std::end(kMncTable) || country->mcc != mcc) return false;
  // The last range that starts at or before mnc is the only one that can hold it.
  const auto after = std::ranges::upper_bound(country->mncs, mnc, {}, &MncRange::first);
  // Under 208, mnc 14 stops at {20, 22} and steps back to {13, 15}, which holds it; 12 steps back
  // to {10, 11} and is refused. Under 202, mnc 0 lies before the first range, so the begin test
  // has to stop std::prev from leaving the span. A number above every start, such as 950 under
  // 262, gives the end, and stepping back to {901, 901} is valid and refuses it.
  return after != country->mncs.begin() && std::prev(after)->last >= mnc;
}

}  // namespace quorvel::utils::qualifier
