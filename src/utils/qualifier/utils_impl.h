// @brief Qualifier directory names taken apart into typed pieces, and the predicates that
// decide whether one piece of text is a value of one kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::utils::qualifier {

// Declaration order is the order of the QualifierType object's properties.
enum class QualifierType : std::uint8_t {
  MCC,
  MNC,
  RegionCode,
  Orientation,
  ScreenDensity,
  ColorMode,
  LanguageCode,
  DeviceType,
};

inline constexpr std::array<QualifierType, 8> kQualifierTypes = {
    QualifierType::MCC,          QualifierType::MNC,           QualifierType::RegionCode,
    QualifierType::Orientation,  QualifierType::ScreenDensity, QualifierType::ColorMode,
    QualifierType::LanguageCode, QualifierType::DeviceType};

// "MCC", "MNC", "RegionCode", ...
[[nodiscard]] std::string_view qualifierTypeName(QualifierType type) noexcept;

struct Qualifier {
  QualifierType qualifierType;
  std::string qualifierValue;  // the piece exactly as it stood in the name
  friend bool operator==(const Qualifier&, const Qualifier&) = default;
};

// The qualifiers of a directory name in name order; empty when it is not a qualifier name.
[[nodiscard]] std::vector<Qualifier> analyzeQualifier(std::string_view name);

// One qualifier as a view of the analysed name.
struct QualifierPiece {
  QualifierType qualifierType;
  std::string_view qualifierValue;
};

// The analysis without allocation: returns how many qualifiers `name` has (0 when it is not a
// qualifier name) and, when they fit, writes them to the front of `out`; `out` is left as it
// was when they do not.
[[nodiscard]] std::size_t analyzeQualifierPieces(std::string_view name,
                                                 std::span<QualifierPiece> out);

[[nodiscard]] bool isColorMode(std::string_view text);
[[nodiscard]] bool isDeviceType(std::string_view text);
[[nodiscard]] bool isLanguageCode(std::string_view text);
[[nodiscard]] bool isMcc(std::uint32_t mcc) noexcept;
[[nodiscard]] bool isMccCode(std::string_view text);
// Note the order: network code first.
[[nodiscard]] bool isMnc(std::uint32_t mnc, std::uint32_t mcc) noexcept;
[[nodiscard]] bool isMncCode(std::string_view text, std::uint32_t mcc);
[[nodiscard]] bool isOrientation(std::string_view text);
[[nodiscard]] bool isRegionCode(std::string_view text) noexcept;
[[nodiscard]] bool isScreenDensity(std::string_view text);

}  // namespace quorvel::utils::qualifier
