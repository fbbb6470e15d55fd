// Feeds arbitrary bytes to the qualifier analysis and the predicates.
//   - The analysis is complete or empty: a non-empty result holds, in order, exactly the
//     non-empty pieces of the name between '-' and '_' separators.
//   - Each result is a value of its kind, MCC and MNC stand only first and second, and the four
//     ordered kinds come at most once each, in their order.
//   - The allocation-free analysis agrees with it, its values being views of the name, and
//     writes nothing when the result does not fit.
// The first four bytes double as the numbers for isMcc, isMnc and isMncCode.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "check.h"
#include "utils/qualifier/utils_impl.h"

namespace {

using namespace quorvel::utils::qualifier;

std::vector<std::string_view> piecesOf(std::string_view name) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("-_", start);
    if (end == std::string_view::npos) end = name.size();
    if (end > start) pieces.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

int orderOf(QualifierType type) {
  switch (type) {
    case QualifierType::Orientation:
      return 1;
    case QualifierType::DeviceType:
      return 2;
    case QualifierType::ColorMode:
      return 3;
    case QualifierType::ScreenDensity:
      return 4;
    default:
      return 0;
  }
}

void checkPieces(std::string_view name, const std::vector<Qualifier>& qualifiers) {
  std::array<QualifierPiece, 8> pieces{};
  const std::size_t count = analyzeQualifierPieces(name, pieces);
  FUZZ_CHECK(count == qualifiers.size(), "the two analyses count differently");
  if (count > pieces.size()) {
    FUZZ_CHECK(pieces[0].qualifierValue.data() == nullptr,
               "a result that does not fit was written");
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    FUZZ_CHECK(pieces[i].qualifierType == qualifiers[i].qualifierType &&
                   pieces[i].qualifierValue == qualifiers[i].qualifierValue,
               "the two analyses differ");
    FUZZ_CHECK(pieces[i].qualifierValue.data() >= name.data() &&
                   pieces[i].qualifierValue.data() + pieces[i].qualifierValue.size() <=
                       name.data() + name.size(),
               "a piece is not a view of the name");
  }
}

void checkAnalysis(std::string_view name) {
  const std::vector<Qualifier> qualifiers = analyzeQualifier(name);
  checkPieces(name, qualifiers);
  if (qualifiers.empty()) return;
  const std::vector<std::string_view> pieces = piecesOf(name);
  FUZZ_CHECK(qualifiers.size() == pieces.size(), "analysis is not complete");
  int lastOrder = 0;
  for (std::size_t i = 0; i < qualifiers.size(); ++i) {
    const Qualifier& q = qualifiers[i];
    FUZZ_CHECK(q.qualifierValue == pieces[i], "a value is not the name's piece");
    const std::string_view value = q.qualifierValue;
    switch (q.qualifierType) {
      case QualifierType::MCC:
        FUZZ_CHECK(i == 0 && isMccCode(value), "MCC not first or not an MCC");
        break;
      case QualifierType::MNC:
        FUZZ_CHECK(i == 1 && qualifiers[0].qualifierType == QualifierType::MCC,
                   "MNC not right after the MCC");
        break;
      case QualifierType::RegionCode:
        FUZZ_CHECK(isRegionCode(value), "RegionCode not a region");
        break;
      case QualifierType::LanguageCode:
        FUZZ_CHECK(isLanguageCode(value) || value.size() == 3 || value.size() == 4,
                   "LanguageCode neither a language nor a subtag");
        break;
      case QualifierType::Orientation:
        FUZZ_CHECK(isOrientation(value), "Orientation not an orientation");
        break;
      case QualifierType::DeviceType:
        FUZZ_CHECK(isDeviceType(value), "DeviceType not a device type");
        break;
      case QualifierType::ColorMode:
        FUZZ_CHECK(isColorMode(value), "ColorMode not a colour mode");
        break;
      case QualifierType::ScreenDensity:
        FUZZ_CHECK(isScreenDensity(value), "ScreenDensity not a density");
        break;
    }
    const int order = orderOf(q.qualifierType);
    if (order != 0) {
      FUZZ_CHECK(order > lastOrder, "ordered kinds repeat or come out of order");
      lastOrder = order;
    } else {
      FUZZ_CHECK(lastOrder == 0, "a language, region or code after an ordered kind");
    }
  }
  FUZZ_CHECK(qualifierTypeName(qualifiers[0].qualifierType).size() > 0, "unnamed kind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkAnalysis(text);

  std::uint16_t numbers[2] = {0, 0};
  std::memcpy(numbers, data, size < sizeof numbers ? size : sizeof numbers);
  const std::uint32_t mcc = numbers[0] % 1000;
  const std::uint32_t mnc = numbers[1] % 1000;
  (void)isMcc(mcc);
  (void)isMnc(mnc, mcc);
  (void)isMcc(numbers[0]);
  (void)isMnc(numbers[1], numbers[0]);
  if (isMccCode(text)) FUZZ_CHECK(text.starts_with("mcc"), "isMccCode without 'mcc'");
  if (isMncCode(text, mcc)) FUZZ_CHECK(text.starts_with("mnc"), "isMncCode without 'mnc'");
  (void)isColorMode(text);
  (void)isDeviceType(text);
  (void)isLanguageCode(text);
  (void)isOrientation(text);
  (void)isRegionCode(text);
  (void)isScreenDensity(text);
  return 0;
}
