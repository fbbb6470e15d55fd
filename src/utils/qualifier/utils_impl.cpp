#include "utils/qualifier/utils_impl.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "utils/qualifier/language_code.h"
#include "utils/qualifier/mcc_code.h"
#include "utils/qualifier/mnc_code.h"
#include "utils/qualifier/region_code.h"
#include "utils/unicode/alphabetic.h"
#include "utils/unicode/ascii.h"
#include "utils/unicode/case_mapping.h"

namespace quorvel::utils::qualifier {

namespace {

constexpr std::string_view kColorModes[] = {"dark", "light"};
constexpr std::string_view kOrientations[] = {"vertical", "horizontal"};
constexpr std::string_view kDeviceTypes[] = {"phone", "tablet", "car", "tv", "wearable", "2in1"};
constexpr std::string_view kScreenDensities[] = {"sdpi",  "mdpi",   "ldpi",
                                                 "xldpi", "xxldpi", "xxxldpi"};

// Whether `text` lower-cased equals one of `words` (ASCII lower case). Non-ASCII text is
// lower-cased in full, since some of it maps onto ASCII (the Kelvin sign onto "k").
bool lowerCasedIsOneOf(std::string_view text, std::span<const std::string_view> words) {
  if (unicode::isAscii(text)) {
    return std::ranges::any_of(words, [text](std::string_view word) {
      return unicode::equalsAsciiLowerCased(text, word);
    });
  }
  const std::string lowered = unicode::toLowerCase(text);
  return std::ranges::find(words, lowered) != words.end();
}

// The code number of `text` once every occurrence of `token` is removed, scanning left to
// right: an optional "+", then ASCII digits only, within 32 bits. The digits are read as
// the removal goes, so nothing is copied.
std::optional<std::uint32_t> codeNumberWithout(std::string_view text, std::string_view token) {
  std::uint64_t value = 0;
  bool atStart = true;
  bool hasDigit = false;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with(token)) {
      i += token.size();
      continue;
    }
    const char c = text[i++];
    if (std::exchange(atStart, false) && c == '+') continue;
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
    hasDigit = true;
  }
  if (!hasDigit) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> mccOf(std::string_view text) {
  if (!text.starts_with("mcc")) return std::nullopt;
  const std::optional<std::uint32_t> mcc = codeNumberWithout(text, "mcc");
  if (!mcc || !isMcc(*mcc)) return std::nullopt;
  return mcc;
}

// Calls `visit` with each non-empty piece of `text` between `separator`s, in order, and stops
// at the first call that returns false. Returns whether every call returned true.
template <typename Visit>
bool everyPiece(std::string_view text, char separator, Visit&& visit) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t found = text.find(separator, start);
    const std::size_t end = found == std::string_view::npos ? text.size() : found;
    if (end > start && !visit(text.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

// The kind of one piece of an underscore group, if it has one.
std::optional<QualifierType> groupPieceType(std::string_view piece) {
  if (piece.size() == 2 && isLanguageCode(piece)) return QualifierType::LanguageCode;
  if (isRegionCode(piece)) return QualifierType::RegionCode;
  // Script subtags (Hans) and three-letter languages (fil).
  if ((piece.size() == 3 || piece.size() == 4) && unicode::isAllAlphabetic(piece)) {
    return QualifierType::LanguageCode;
  }
  if (piece.size() != 2 && isLanguageCode(piece)) return QualifierType::LanguageCode;
  return std::nullopt;
}

// The analysis, reporting each qualifier to `emit(type, value)`. It runs twice: once to
// validate and count, so that a name that is not a qualifier name allocates nothing, and once
// to fill a vector of the right size. Rules never take back what they emitted: any failure
// fails the whole analysis, which then discards everything.
template <typename Emit>
class Analysis {
 public:
  explicit Analysis(Emit& emit) : emit_(emit) {}

  bool run(std::string_view name) {
    bool first = true;
    return everyPiece(name, '-', [&](std::string_view part) {
      return part.find('_') == std::string_view::npos
                 ? simplePart(part, std::exchange(first, false))
                 : groupPart(part, std::exchange(first, false));
    });
  }

 private:
  bool groupPart(std::string_view part, bool first) {
    if (!first && stage_ > 1) return false;
    stage_ = 1;
    if (first && part.starts_with("mcc") && part.find("_mnc") != std::string_view::npos) {
      return mccMnc(part);
    }
    return underscoreGroup(part);
  }

  bool simplePart(std::string_view part, bool first) {
    if (first) {
      if (isLanguageCode(part)) return emitAt(QualifierType::LanguageCode, part, 1);
      if (isRegionCode(part)) return emitAt(QualifierType::RegionCode, part, 1);
    }
    return orderedKinds(part);
  }

  bool orderedKinds(std::string_view part) {
    struct Row {
      QualifierType type;
      bool (*accepts)(std::string_view);
      int lastStage;
    };
    static constexpr Row kRows[] = {
        {QualifierType::Orientation, isOrientation, 1},
        {QualifierType::DeviceType, isDeviceType, 2},
        {QualifierType::ColorMode, isColorMode, 3},
        {QualifierType::ScreenDensity, isScreenDensity, 4},
    };
    for (const Row& row : kRows) {
      if (stage_ <= row.lastStage && row.accepts(part)) {
        return emitAt(row.type, part, row.lastStage + 1);
      }
    }
    return false;
  }

  bool underscoreGroup(std::string_view group) {
    return everyPiece(group, '_', [&](std::string_view piece) {
      const std::optional<QualifierType> type = groupPieceType(piece);
      if (type) emit_(*type, piece);
      return type.has_value();
    });
  }

  // The pieces between underscores are kept even when empty here: "mcc460__mnc00" has an
  // empty second piece and fails.
  bool mccMnc(std::string_view part) {
    const std::size_t mccEnd = part.find('_');
    const std::string_view mccText = part.substr(0, mccEnd);
    const std::string_view rest = part.substr(mccEnd + 1);
    const std::size_t mncEnd = rest.find('_');
    const std::string_view mncText = rest.substr(0, mncEnd);
    const std::optional<std::uint32_t> mcc = mccOf(mccText);
    if (!mcc || !isMncCode(mncText, *mcc)) return false;
    emit_(QualifierType::MCC, mccText);
    emit_(QualifierType::MNC, mncText);
    return mncEnd == std::string_view::npos || underscoreGroup(rest.substr(mncEnd + 1));
  }

  bool emitAt(QualifierType type, std::string_view value, int newStage) {
    emit_(type, value);
    stage_ = newStage;
    return true;
  }

  Emit& emit_;
  int stage_ = 0;
};

template <typename Emit>
bool analyze(std::string_view name, Emit emit) {
  return Analysis<Emit>(emit).run(name);
}

}  // namespace

std::string_view qualifierTypeName(QualifierType type) noexcept {
  switch (type) {
    case QualifierType::MCC:
      return "MCC";
    case QualifierType::MNC:
      return "MNC";
    case QualifierType::RegionCode:
      return "RegionCode";
    case QualifierType::Orientation:
      return "Orientation";
    case QualifierType::ScreenDensity:
      return "ScreenDensity";
    case QualifierType::ColorMode:
      return "ColorMode";
    case QualifierType::LanguageCode:
      return "LanguageCode";
    case QualifierType::DeviceType:
      return "DeviceType";
  }
  return {};
}

std::vector<Qualifier> analyzeQualifier(std::string_view name) {
  std::size_t count = 0;
  if (!analyze(name, [&count](QualifierType, std::string_view) { ++count; })) return {};
  std::vector<Qualifier> result;
  result.reserve(count);
  analyze(name, [&result](QualifierType type, std::string_view value) {
    result.push_back({type, std::string(value)});
  });
  return result;
}

std::size_t analyzeQualifierPieces(std::string_view name, std::span<QualifierPiece> out) {
  std::size_t count = 0;
  if (!analyze(name, [&count](QualifierType, std::string_view) { ++count; })) return 0;
  if (count > out.size()) return count;
  std::size_t next = 0;
  analyze(name, [&out, &next](QualifierType type, std::string_view value) {
    out[next++] = {type, value};
  });
  return count;
}

bool isColorMode(std::string_view text) {
  return lowerCasedIsOneOf(text, kColorModes);
}

bool isDeviceType(std::string_view text) {
  return lowerCasedIsOneOf(text, kDeviceTypes);
}

bool isOrientation(std::string_view text) {
  return lowerCasedIsOneOf(text, kOrientations);
}

bool isScreenDensity(std::string_view text) {
  return lowerCasedIsOneOf(text, kScreenDensities);
}

bool isLanguageCode(std::string_view text) {
  if (unicode::isAscii(text)) {
    if (text.size() != 2) return false;
    const char capitalised[] = {unicode::toUpperAscii(text[0]), unicode::toLowerAscii(text[1])};
    return languageTableContains({capitalised, 2});
  }
  // Non-ASCII text may still capitalise to two ASCII letters: "ıt" to "It", "a\u212A" to "Ak".
  return languageTableContains(unicode::capitalize(text));
}

bool isRegionCode(std::string_view text) noexcept {
  return regionTableContains(text);
}

bool isMcc(std::uint32_t mcc) noexcept {
  return mccTableContains(mcc);
}

bool isMccCode(std::string_view text) {
  return mccOf(text).has_value();
}

bool isMnc(std::uint32_t mnc, std::uint32_t mcc) noexcept {
  return mncTableAllows(mcc, mnc);
}

bool isMncCode(std::string_view text, std::uint32_t mcc) {
  if (!text.starts_with("mnc")) return false;
  const std::optional<std::uint32_t> mnc = codeNumberWithout(text, "mnc");
  return mnc && isMnc(*mnc, mcc);
}

}  // namespace quorvel::utils::qualifier
