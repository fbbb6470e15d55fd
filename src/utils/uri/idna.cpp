#include "utils/uri/idna.h"

#include <cstddef>
#include <deque>
#include <vector>

#include "utils/unicode/character_data.h"
#include "utils/unicode/normalization.h"
#include "utils/uri/punycode.h"
#include "utils/utf8.h"

namespace quorvel::utils::uri {

namespace {

using unicode::BidiClass;
using unicode::characterRecord;
using unicode::IdnaStatus;
using unicode::JoiningType;

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;

bool startsWithAce(std::u32string_view label) noexcept {
  return label.size() >= 4 && label[0] == 'x' && label[1] == 'n' && label[2] == '-' &&
         label[3] == '-';
}

bool isAscii(std::u32string_view label) noexcept {
  for (const char32_t c : label) {
    if (c >= 0x80) return false;
  }
  return true;
}

JoiningType joiningType(char32_t c) noexcept {
  return characterRecord(c).joiningType;
}

bool isVirama(char32_t c) noexcept {
  return (characterRecord(c).flags & unicode::data::kVirama) != 0;
}

// The CONTEXTJ rules of RFC 5892, Appendix A.1 and A.2.
bool joinersAllowed(std::u32string_view label) noexcept {
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char32_t c = label[i];
    if (c != kZeroWidthNonJoiner && c != kZeroWidthJoiner) continue;
    if (i > 0 && isVirama(label[i - 1])) continue;
    if (c == kZeroWidthJoiner) return false;
    // (Joining_Type:{L,D})(Joining_Type:T)* ZWNJ (Joining_Type:T)*(Joining_Type:{R,D})
    std::size_t before = i;
    while (before > 0 && joiningType(label[before - 1]) == JoiningType::Transparent) --before;
    if (before == 0) return false;
    const JoiningType left = joiningType(label[before - 1]);
    if (left != JoiningType::Left && left != JoiningType::Dual) return false;
    std::size_t after = i + 1;
    while (after < label.size() && joiningType(label[after]) == JoiningType::Transparent) ++after;
    if (after == label.size()) return false;
    const JoiningType right = joiningType(label[after]);
    if (right != JoiningType::Right && right != JoiningType::Dual) return false;
  }
  return true;
}

// The six conditions of RFC 5893, Section 2, on a non-empty label.
bool satisfiesBidiRule(std::u32string_view label) noexcept {
  const BidiClass first = characterRecord(label[0]).bidiClass;
  const bool rtl = first == BidiClass::R || first == BidiClass::AL;
  if (!rtl && first != BidiClass::L) return false;
  bool sawEn = false;
  bool sawAn = false;
  BidiClass last = first;
  for (const char32_t c : label) {
    const BidiClass bidi = characterRecord(c).bidiClass;
    switch (bidi) {
      case BidiClass::R:
      case BidiClass::AL:
        if (!rtl) return false;
        break;
      case BidiClass::AN:
        if (!rtl) return false;
        sawAn = true;
        break;
      case BidiClass::L:
        if (rtl) return false;
        break;
      case BidiClass::EN:
        sawEn = true;
        break;
      case BidiClass::ES:
      case BidiClass::CS:
      case BidiClass::ET:
      case BidiClass::ON:
      case BidiClass::BN:
      case BidiClass::NSM:
        break;
      case BidiClass::Other:
        return false;
    }
    if (bidi != BidiClass::NSM) last = bidi;
  }
  if (rtl) {
    if (sawEn && sawAn) return false;
    return last == BidiClass::R || last == BidiClass::AL || last == BidiClass::EN ||
           last == BidiClass::AN;
  }
  return last == BidiClass::L || last == BidiClass::EN;
}

bool isRtlOrArabicNumber(char32_t c) noexcept {
  const BidiClass bidi = characterRecord(c).bidiClass;
  return bidi == BidiClass::R || bidi == BidiClass::AL || bidi == BidiClass::AN;
}

// The validity criteria but the bidi rule, which needs the whole domain.
bool isValidLabel(std::u32string_view label, bool decoded) {
  if (label.empty()) return true;
  // The mapping step normalized every label but a decoded one.
  if (decoded && unicode::toNfc(label) != label) return false;
  if ((characterRecord(label[0]).flags & unicode::data::kMark) != 0) return false;
  bool joiners = false;
  for (const char32_t c : label) {
    const IdnaStatus status = characterRecord(c).idnaStatus;
    if (status != IdnaStatus::Valid && status != IdnaStatus::Deviation) return false;
    if (c == '.') return false;
    joiners = joiners || c == kZeroWidthNonJoiner || c == kZeroWidthJoiner;
  }
  return !joiners || joinersAllowed(label);
}

// The mapping step, nontransitional: disallowed code points stay for the validity check.
std::u32string mapDomain(std::string_view domain) {
  std::u32string mapped;
  mapped.reserve(domain.size());
  const auto push = [&mapped](char32_t c) { mapped.push_back(c); };
  for (std::size_t i = 0; i < domain.size();) {
    const char32_t c = utf8::decode(domain, i);
    const unicode::data::CharacterRecord& record = characterRecord(c);
    switch (record.idnaStatus) {
      case IdnaStatus::Mapped:
        unicode::forEachMapped(c, record.idnaMapping, push);
        break;
      case IdnaStatus::Ignored:
        break;
      case IdnaStatus::Valid:
      case IdnaStatus::Deviation:
      case IdnaStatus::Disallowed:
        mapped.push_back(c);
        break;
    }
  }
  return mapped;
}

}  // namespace

bool domainToAsciiUts46(std::string_view domain, std::string& out) {
  const std::u32string normalized = unicode::toNfc(mapDomain(domain));

  // Break into labels; a label that begins with "xn--" is replaced by its decoding.
  // A deque keeps the views of its earlier strings valid as it grows.
  std::deque<std::u32string> decodedLabels;
  std::vector<std::u32string_view> labels;
  bool bidiDomain = false;
  const std::u32string_view text(normalized);
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find(U'.', start);
    std::u32string_view label = text.substr(
        start, dot == std::u32string_view::npos ? std::u32string_view::npos : dot - start);
    const bool ace = startsWithAce(label);
    if (ace) {
      if (!isAscii(label)) return false;
      std::string ascii(label.size() - 4, '\0');
      for (std::size_t i = 4; i < label.size(); ++i) ascii[i - 4] = static_cast<char>(label[i]);
      std::u32string decoded;
      if (!punycodeDecode(ascii, decoded) || decoded.empty() || isAscii(decoded)) return false;
      decodedLabels.push_back(std::move(decoded));
      label = decodedLabels.back();
    }
    if (!isValidLabel(label, ace)) return false;
    for (const char32_t c : label) bidiDomain = bidiDomain || isRtlOrArabicNumber(c);
    labels.push_back(label);
    if (dot == std::u32string_view::npos) break;
    start = dot + 1;
  }
  if (bidiDomain) {
    for (const std::u32string_view label : labels) {
      if (!label.empty() && !satisfiesBidiRule(label)) return false;
    }
  }

  const std::size_t start = out.size();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) out.push_back('.');
    const std::u32string_view label = labels[i];
    if (isAscii(label)) {
      for (const char32_t c : label) out.push_back(static_cast<char>(c));
      continue;
    }
    out.append("xn--");
    if (!punycodeEncode(label, out)) {
      out.resize(start);
      return false;
    }
  }
  return true;
}

}  // namespace quorvel::utils::uri
