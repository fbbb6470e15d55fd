// @brief The named entries of an element JSON file: objects with string "name" and "value"
// members inside the array held by a top-level member, whose key is the element type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utils/memory/large_allocator.h"
#include "utils/utf8.h"

namespace quorvel::references {

// Where some text lies in a larger one, in bytes. Tree-sitter offsets are 32-bit, so these
// are too.
struct TextSpan {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;

  // The bytes this span covers in `text`, which must be the text it was taken from.
  [[nodiscard]] std::string_view in(std::string_view text) const noexcept;
};

// One entry's texts as written, quotes and escapes included, viewed in the text it was
// found in.
struct ElementReferenceTexts {
  std::string_view elementType;
  std::string_view name;
  std::string_view value;

  [[nodiscard]] std::string_view elementTypeText() const noexcept;
  [[nodiscard]] std::string_view nameText() const noexcept;
  [[nodiscard]] std::string_view valueText() const noexcept;
  // "app.<type>.<name>", parts unquoted and not escaped.
  [[nodiscard]] std::string toEtsFormat() const;
  // "$<type>:<name>", parts unquoted and not escaped.
  [[nodiscard]] std::string toJsonFormat() const;
};

// One entry: where its texts lie in the text it was found in, and its positions, which
// count code points from the start of that text, ends exclusive. It holds no text itself,
// so that whoever keeps entries keeps one text for all of them; and it stores no ends,
// since each is its start plus the code points of its text. Every member taking `text`
// must be given the text the entry was found in.
struct ElementReferenceEntry {
  TextSpan elementType;
  TextSpan name;
  TextSpan value;
  std::uint32_t nameStart = 0;
  std::uint32_t valueStart = 0;

  [[nodiscard]] ElementReferenceTexts textsIn(std::string_view text) const noexcept {
    return {elementType.in(text), name.in(text), value.in(text)};
  }
  [[nodiscard]] std::uint32_t nameEnd(std::string_view text) const noexcept;
  [[nodiscard]] std::uint32_t valueEnd(std::string_view text) const noexcept;
};

// The entries of one text, in text order; a large table is memory of its own.
using ElementReferenceEntries = utils::memory::LargeVector<ElementReferenceEntry>;

// `text` without one leading '"' and then one trailing '"', each only if present.
[[nodiscard]] std::string_view withoutQuotes(std::string_view text) noexcept;

// The entries of `text` in text order, as the walk of its syntax tree in the JSON grammar
// finds them. Syntax errors are no failure: entries come only from well-formed parts of the
// tree. A strict JSON text is read in one pass without a tree (strict_json_entries.h), with
// the same result.
// Told that `text` is well-formed UTF-8, the one pass does not check it again.
[[nodiscard]] ElementReferenceEntries findElementReferences(
    std::string_view text, utils::utf8::Text utf8 = utils::utf8::Text::Unchecked);

// The same, always through the syntax tree. The parse runs in an arena on a parser made for
// it (utils/tree_sitter/arena_tree.h), so calls share nothing.
[[nodiscard]] ElementReferenceEntries findElementReferencesInTree(std::string_view text);

}  // namespace quorvel::references
