#include "utils/unicode/normalization.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "utils/unicode/character_data.h"

namespace quorvel::utils::unicode {

namespace {

constexpr char32_t kSBase = 0xAC00;
constexpr char32_t kLBase = 0x1100;
constexpr char32_t kVBase = 0x1161;
constexpr char32_t kTBase = 0x11A7;
constexpr char32_t kLCount = 19;
constexpr char32_t kVCount = 21;
constexpr char32_t kTCount = 28;
constexpr char32_t kNCount = kVCount * kTCount;
constexpr char32_t kSCount = kLCount * kNCount;

std::uint8_t combiningClass(char32_t c) noexcept {
  return characterRecord(c).combiningClass;
}

void decompose(std::u32string_view text, std::u32string& out) {
  const auto push = [&out](char32_t c) { out.push_back(c); };
  for (const char32_t c : text) {
    if (c >= kSBase && c < kSBase + kSCount) {
      const char32_t s = c - kSBase;
      out.push_back(kLBase + s / kNCount);
      out.push_back(kVBase + (s % kNCount) / kTCount);
      if (s % kTCount != 0) out.push_back(kTBase + s % kTCount);
      continue;
    }
    const std::int32_t decomposition = characterRecord(c).decomposition;
    if (decomposition == 0) {
      out.push_back(c);
    } else {
      forEachMapped(c, decomposition, push);
    }
  }
  // Canonical ordering: a stable sort of each run of non-starters by class.
  for (std::size_t i = 1; i < out.size(); ++i) {
    const std::uint8_t cc = combiningClass(out[i]);
    if (cc == 0) continue;
    std::size_t j = i;
    while (j > 0 && combiningClass(out[j - 1]) > cc) {
      std::swap(out[j], out[j - 1]);
      --j;
    }
  }
}

// The primary composite of a starter and the code point after it, or 0.
char32_t composePair(char32_t first, char32_t second) noexcept {
  const data::Composition* begin = data::kCompositions;
  const data::Composition* end = begin + data::kCompositionCount;
  const data::Composition* found =
      std::lower_bound(begin, end, first, [second](const data::Composition& entry, char32_t c) {
        return entry.first < c || (entry.first == c && entry.second < second);
      });
  return found != end && found->first == first && found->second == second ? found->composite : 0;
}

char32_t compose(char32_t first, char32_t second) noexcept {
  if (first >= kLBase && first < kLBase + kLCount && second >= kVBase &&
      second < kVBase + kVCount) {
    return kSBase + ((first - kLBase) * kVCount + (second - kVBase)) * kTCount;
  }
  if (first >= kSBase && first < kSBase + kSCount && (first - kSBase) % kTCount == 0 &&
      second > kTBase && second < kTBase + kTCount) {
    return first + (second - kTBase);
  }
  return composePair(first, second);
}

// The canonical composition algorithm over a decomposed, ordered text, in place.
void composeInPlace(std::u32string& text) {
  if (text.empty()) return;
  std::size_t starterPos = 0;
  char32_t starter = text[0];
  // 256: a text that starts with a non-starter has no starter to compose with.
  int lastClass = combiningClass(starter) == 0 ? 0 : 256;
  std::size_t target = 1;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char32_t c = text[i];
    const int cc = combiningClass(c);
    const char32_t composite = lastClass == 256 ? 0 : compose(starter, c);
    if (composite != 0 && (lastClass < cc || lastClass == 0)) {
      text[starterPos] = composite;
      starter = composite;
      continue;
    }
    if (cc == 0) {
      starterPos = target;
      starter = c;
    }
    lastClass = cc;
    text[target++] = c;
  }
  text.resize(target);
}

// The quick check of NFC: true when `text` is certainly in NFC (its marks in canonical order,
// and no code point that NFC never keeps or that may compose with what precedes it).
bool isCertainlyNfc(std::u32string_view text) noexcept {
  std::uint8_t lastClass = 0;
  for (const char32_t c : text) {
    const data::CharacterRecord& record = characterRecord(c);
    if (record.combiningClass != 0 && lastClass > record.combiningClass) return false;
    if ((record.flags & (data::kCompositionExcluded | data::kComposesWithPrevious)) != 0) {
      return false;
    }
    lastClass = record.combiningClass;
  }
  return true;
}

}  // namespace

std::u32string toNfc(std::u32string_view text) {
  std::u32string out(text);
  normalizeNfc(out);
  return out;
}

void normalizeNfc(std::u32string& text) {
  if (isCertainlyNfc(text)) return;
  std::u32string out;
  out.reserve(text.size() + 8);
  decompose(text, out);
  composeInPlace(out);
  text = std::move(out);
}

bool isNfc(std::u32string_view text) {
  return isCertainlyNfc(text) || toNfc(text) == text;
}

}  // namespace quorvel::utils::unicode
