#include "references/strict_json_entries.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "utils/code_point_counter.h"
#include "utils/json/json_runs.h"
#include "utils/utf8.h"

namespace quorvel::references {

namespace {

// Nesting the pass follows; a deeper text goes to the tree walk, which has no such bound.
constexpr std::size_t kMaxDepth = 512;

constexpr bool isDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A recursive descent over the three levels the walk looks into (the top-level object, the
// arrays its members hold, the entry objects in those), and one validating loop for every
// other value. Each step either moves past well-formed text or refuses the whole text.
class StrictScan {
 public:
  StrictScan(std::string_view text, utils::utf8::Text utf8) noexcept
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        utf8Known_(utf8 == utils::utf8::Text::WellFormed),
        counter_(text) {}

  std::optional<ElementReferenceEntries> run() {
    if (std::string_view(begin_, static_cast<std::size_t>(end_ - begin_))
            .starts_with(kByteOrderMark)) {
      p_ += kByteOrderMark.size();
    }
    skipWhitespace();
    if (!(at('{') ? topObject() : skipValue(0))) return std::nullopt;
    skipWhitespace();
    if (p_ != end_) return std::nullopt;
    return std::move(entries_);
  }

 private:
  bool topObject() {
    ++p_;
    skipWhitespace();
    if (take('}')) return true;
    for (;;) {
      TextSpan type;
      if (!memberKey(type)) return false;
      if (!(at('[') ? typeArray(type) : skipValue(1))) return false;
      skipWhitespace();
      if (take(',')) {
        skipWhitespace();
        continue;
      }
      return take('}');
    }
  }

  bool typeArray(TextSpan type) {
    ++p_;
    skipWhitespace();
    if (take(']')) return true;
    for (;;) {
      if (!(at('{') ? entryObject(type) : skipValue(2))) return false;
      skipWhitespace();
      if (take(',')) {
        skipWhitespace();
        continue;
      }
      return take(']');
    }
  }

  bool entryObject(TextSpan type) {
    ++p_;
    skipWhitespace();
    std::optional<TextSpan> name;
    std::optional<TextSpan> value;
    if (!take('}')) {
      for (;;) {
        TextSpan key;
        if (!memberKey(key)) return false;
        if (at('"')) {
          TextSpan text;
          if (!string(text)) return false;
          const std::string_view keyText = textOf(key);
          if (keyText == "\"name\"") {
            name = text;
          } else if (keyText == "\"value\"") {
            value = text;
          }
        } else if (!skipValue(3)) {
          return false;
        }
        skipWhitespace();
        if (take(',')) {
          skipWhitespace();
          continue;
        }
        if (!take('}')) return false;
        break;
      }
    }
    if (name && value) {
      // Positions are asked for in text order, so that the counter only moves forward.
      const bool nameFirst = name->offset < value->offset;
      const std::uint32_t first = counter_.positionOf(nameFirst ? name->offset : value->offset);
      const std::uint32_t second = counter_.positionOf(nameFirst ? value->offset : name->offset);
      entries_.push_back(ElementReferenceEntry{type, *name, *value, nameFirst ? first : second,
                                               nameFirst ? second : first});
    }
    return true;
  }

  // A member's key, the colon after it and the whitespace around that.
  bool memberKey(TextSpan& key) {
    if (!string(key)) return false;
    skipWhitespace();
    if (!take(':')) return false;
    skipWhitespace();
    return true;
  }

  // Any value at nesting `depth`, containers followed without recursion.
  bool skipValue(std::size_t depth) {
    char closers[kMaxDepth];
    std::size_t open = 0;
    TextSpan ignored;
    for (;;) {
      if (at('{') || at('[')) {
        if (depth + open >= kMaxDepth) return false;
        const char closer = *p_ == '{' ? '}' : ']';
        ++p_;
        skipWhitespace();
        if (!take(closer)) {
          closers[open++] = closer;
          if (closer == '}' && !memberKey(ignored)) return false;
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      for (;;) {
        if (open == 0) return true;
        skipWhitespace();
        if (take(',')) {
          skipWhitespace();
          if (closers[open - 1] == '}' && !memberKey(ignored)) return false;
          break;
        }
        if (!take(closers[open - 1])) return false;
        --open;
      }
    }
  }

  bool scalar() {
    if (p_ == end_) return false;
    switch (*p_) {
      case '"': {
        TextSpan ignored;
        return string(ignored);
      }
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }

  bool word(std::string_view literal) {
    if (static_cast<std::size_t>(end_ - p_) < literal.size() ||
        std::memcmp(p_, literal.data(), literal.size()) != 0) {
      return false;
    }
    p_ += literal.size();
    return true;
  }

  // A JSON number whose exponent, if any, has no '+' sign: the grammar's number token takes
  // '-' there but not '+'.
  bool number() {
    take('-');
    if (!take('0') && !digits()) return false;
    if (take('.') && !digits()) return false;
    if (take('e') || take('E')) {
      take('-');
      if (!digits()) return false;
    }
    return true;
  }

  bool digits() {
    const char* start = p_;
    while (p_ != end_ && isDigit(*p_)) ++p_;
    return p_ != start;
  }

  // A string with its quotes, in `span`. Its bytes must be UTF-8 without control characters,
  // its escapes JSON's.
  bool string(TextSpan& span) {
    if (!at('"')) return false;
    const char* start = p_++;
    bool wide = false;
    const char* const past = utils::json::endOfJsonString(p_, end_, utf8Known_, wide);
    if (past == nullptr) return false;
    p_ = past;
    span = {static_cast<std::uint32_t>(start - begin_), static_cast<std::uint32_t>(p_ - start)};
    return true;
  }

  // JSON's four white-space characters only; the grammar takes more, which JSON refuses.
  void skipWhitespace() noexcept {
    bool carriageReturn = false;
    p_ = utils::json::endOfJsonSpace(p_, end_, carriageReturn);
  }

  [[nodiscard]] bool at(char c) const noexcept { return p_ != end_ && *p_ == c; }

  bool take(char c) noexcept {
    if (!at(c)) return false;
    ++p_;
    return true;
  }

  [[nodiscard]] std::string_view textOf(TextSpan span) const noexcept {
    return {begin_ + span.offset, span.length};
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  bool utf8Known_;
  utils::CodePointCounter counter_;
  ElementReferenceEntries entries_;
};

}  // namespace

std::optional<ElementReferenceEntries> findEntriesInStrictJson(std::string_view text,
                                                               utils::utf8::Text utf8) {
  // Spans and tree offsets are 32-bit.
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return StrictScan(text, utf8).run();
}

}  // namespace quorvel::references
