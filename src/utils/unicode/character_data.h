// @brief The Unicode character data this module uses, one record per code point from the
// tables generated into generated/: IDNA status and mapping, full case mappings, canonical
// decomposition and combining class, bidi class, joining type and binary properties.
#pragma once

#include <cstddef>
#include <cstdint>

#include "utils/unicode/generated/character_flags.h"

namespace quorvel::utils::unicode {

enum class BidiClass : std::uint8_t { L, R, AL, AN, EN, ES, CS, ET, ON, BN, NSM, Other };

enum class JoiningType : std::uint8_t { None, JoinCausing, Dual, Left, Right, Transparent };

enum class IdnaStatus : std::uint8_t { Valid, Mapped, Deviation, Ignored, Disallowed };

namespace data {

// A mapping is one int32: an even value is twice the delta to a single code point (0 maps a
// code point to itself), an odd value is (offset << 6) | (length << 1) | 1 into kPool.
struct CharacterRecord {
  std::int32_t idnaMapping;
  std::int32_t lowerCase;
  std::int32_t upperCase;
  std::int32_t decomposition;  // full canonical decomposition, Hangul syllables excepted
  std::uint16_t flags;
  std::uint8_t combiningClass;  // ranks that keep the order of the classes, 0 for starters
  BidiClass bidiClass;
  JoiningType joiningType;
  IdnaStatus idnaStatus;
};

struct Composition {
  char32_t first;
  char32_t second;
  char32_t composite;
};

inline constexpr unsigned kBlockShift = 7;
inline constexpr char32_t kFinalSigmaCapital = 0x3A3;
inline constexpr char32_t kFinalSigmaSmall = 0x3C2;

extern const CharacterRecord kRecords[];
extern const std::uint16_t kStage1[];
extern const std::uint16_t kStage2[];
extern const char32_t kPool[];
extern const Composition kCompositions[];
extern const std::size_t kCompositionCount;

}  // namespace data

inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

// Code points above U+10FFFF read as U+FFFD.
[[nodiscard]] inline const data::CharacterRecord& characterRecord(char32_t codePoint) noexcept {
  if (codePoint > kMaxCodePoint) codePoint = 0xFFFD;
  constexpr char32_t kMask = (char32_t{1} << data::kBlockShift) - 1;
  const std::uint16_t block = data::kStage1[codePoint >> data::kBlockShift];
  return data::kRecords[data::kStage2[(std::size_t{block} << data::kBlockShift) |
                                      (codePoint & kMask)]];
}

[[nodiscard]] inline bool hasFlag(char32_t codePoint, std::uint16_t flag) noexcept {
  return (characterRecord(codePoint).flags & flag) != 0;
}

// Calls `sink` with each code point `codePoint` maps to under `mapping`.
template <typename Sink>
void forEachMapped(char32_t codePoint, std::int32_t mapping, Sink&& sink) {
  if ((mapping & 1) == 0) {
    sink(static_cast<char32_t>(static_cast<std::int32_t>(codePoint) + mapping / 2));
    return;
  }
  const auto offset = static_cast<std::uint32_t>(mapping) >> 6;
  const auto length = (static_cast<std::uint32_t>(mapping) >> 1) & 31;
  for (std::uint32_t i = 0; i < length; ++i) sink(data::kPool[offset + i]);
}

}  // namespace quorvel::utils::unicode
