/*
 * Converts a UTF-8 domain to its ASCII form by mapping and normalizing it as a whole, then walking
 * its labels twice. The first walk decodes the "xn--" labels, validates each label and finds out
 * whether the domain contains right-to-left text. The second applies the bidi rule and writes the
 * output. Two walks are needed because a right-to-left label late in the domain puts the earlier
 * ones under the bidi rule as well. The walks share the decoded labels, stored in order, and must
 * agree on which labels begin with "xn--".
 */
#include "utils/uri/idna.h"

#include <cstddef>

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

// Lowercase is enough, because the mapping step has already folded "XN--".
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
    // A virama just before the joiner allows either one; without it a zero width joiner fails, and
    // a non-joiner needs letters that join on both sides.
    if (i > 0 && isVirama(label[i - 1])) continue;
    if (c == kZeroWidthJoiner) return false;
    // (Joining_Type:{L,D})(Joining_Type:T)* ZWNJ (Joining_Type:T)*(Joining_Type:{R,D})
    std::size_t before = i;
    while (before > 0 && joiningType(label[before - 1]) == JoiningType::Transparent) --before;
    // Nothing but transparent code points before the non-joiner, so there is no letter for it to
    // separate.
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
  // The first code point sets the label's direction. A digit sets none, so "1a" fails in a domain
  // that also has a Hebrew label, though it passes in a purely Latin one, where this rule is not
  // run.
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
    // Nonspacing marks are skipped, so the test of the ending below looks at the last code point
    // before any trailing marks.
    if (bidi != BidiClass::NSM) last = bidi;
  }
  if (rtl) {
    // A right-to-left label may use European or Arabic digits, but not both.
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
  // Empty labels pass, as in "a..b" or after a trailing dot; this also protects the label[0] read
  // below.
  if (label.empty()) return true;
  // The mapping step normalized every label but a decoded one.
  if (decoded && !unicode::isNfc(label)) return false;
  if ((characterRecord(label[0]).flags & unicode::data::kMark) != 0) return false;
  bool joiners = false;
  for (const char32_t c : label) {
    const IdnaStatus status = characterRecord(c).idnaStatus;
    // Mapped and Ignored code points are refused too: a decoded label never went through the
    // mapping, so they can still occur there.
    if (status != IdnaStatus::Valid && status != IdnaStatus::Deviation) return false;
    // Labels split from the text hold no dot, so this concerns decoded ones, and the '.'
    // separators in `decodedLabels` depend on it.
    if (c == '.') return false;
    joiners = joiners || c == kZeroWidthNonJoiner || c == kZeroWidthJoiner;
  }
  return !joiners || joinersAllowed(label);
}

// The mapping step, nontransitional: disallowed code points stay for the validity check.
// ASCII maps to itself but for the capitals.
std::u32string mapDomain(std::string_view domain) {
  // The reserve is a first guess: mapping can lengthen the text or drop code points from it.
  std::u32string mapped;
  mapped.reserve(domain.size());
  const auto push = [&mapped](char32_t c) { mapped.push_back(c); };
  for (std::size_t i = 0; i < domain.size();) {
    const auto byte = static_cast<unsigned char>(domain[i]);
    if (byte < 0x80) {
      mapped.push_back(
          static_cast<char32_t>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte));
      ++i;
      continue;
    }
    // This branch has no increment of its own and relies on decode to move `i` past the sequence
    // it read.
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

// Calls `visit` with each label of `text` (split at U+002E) until it returns false; gives
// whether it never did.
template <typename Visit>
bool forEachLabel(std::u32string_view text, Visit&& visit) {
  // Visits at least one label, so empty text gives one empty label and "a." gives "a" and then an
  // empty one.
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find(U'.', start);
    if (dot == std::u32string_view::npos) return visit(text.substr(start));
    if (!visit(text.substr(start, dot - start))) return false;
    start = dot + 1;
  }
}

}  // namespace

bool domainToAsciiUts46(std::string_view domain, std::string& out) {
  std::u32string text = mapDomain(domain);
  // Normalizing comes after the mapping, whose output may need composing, and splitting comes
  // last, since a mapping can produce a dot, as that of U+3002 does.
  unicode::normalizeNfc(text);

  // Convert and validate. A label that begins with "xn--" stands for its decoding, which the
  // second pass takes from `decodedLabels` (each followed by a '.', which none may hold).
  std::u32string decodedLabels;
  std::u32string decoded;
  std::string digits;
  bool bidiDomain = false;
  const bool valid = forEachLabel(text, [&](std::u32string_view label) {
    const bool ace = startsWithAce(label);
    if (ace) {
      if (!isAscii(label)) return false;
      digits.assign(label.size() - 4, '\0');
      for (std::size_t i = 4; i < label.size(); ++i) digits[i - 4] = static_cast<char>(label[i]);
      // An "xn--" label has to decode to something that needed encoding, so a bare "xn--" and one
      // that decodes to plain ASCII both fail.
      if (!punycodeDecode(digits, decoded) || decoded.empty() || isAscii(decoded)) return false;
      // The view points into `decoded`, which the next "xn--" label overwrites; that is why the
      // text is copied to `decodedLabels` below.
      label = decoded;
    }
    if (!isValidLabel(label, ace)) return false;
    for (const char32_t c : label) bidiDomain = bidiDomain || isRtlOrArabicNumber(c);
    if (ace) {
      decodedLabels.append(label);
      decodedLabels.push_back(U'.');
    }
    return true;
  });
  if (!valid) return false;

  // Nothing has been appended before this point, so the earlier failure return needs no cleanup.
  const std::size_t start = out.size();
  std::size_t nextDecoded = 0;
  bool first = true;
  const bool converted = forEachLabel(text, [&](std::u32string_view label) {
    if (startsWithAce(label)) {
      // Takes the next stored decoding. This pairs up correctly because both walks visit the same
      // labels in the same order.
      const std::size_t end = decodedLabels.find(U'.', nextDecoded);
      label = std::u32string_view(decodedLabels).substr(nextDecoded, end - nextDecoded);
      nextDecoded = end + 1;
    }
    if (bidiDomain && !label.empty() && !satisfiesBidiRule(label)) return false;
    // A flag rather than a look at `out`, which may hold the caller's text, and because a first
    // label that is empty must still be followed by a dot.
    if (!first) out.push_back('.');
    first = false;
    if (isAscii(label)) {
      for (const char32_t c : label) out.push_back(static_cast<char>(c));
      return true;
    }
    // Decoded labels are encoded afresh here instead of being copied from the input; "bücher" and
    // "xn--bcher-kva" both end up as the latter.
    out.append("xn--");
    return punycodeEncode(label, out);
  });
  // Drops the labels already written when a later one breaks the bidi rule or cannot be encoded.
  if (!converted) out.resize(start);
  return converted;
}

}  // namespace quorvel::utils::uri
