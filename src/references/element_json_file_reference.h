// @brief The named entries of an element JSON file: objects with string "name" and "value"
// members inside the array held by a top-level member, whose key is the element type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utils/tree_sitter/locked_parser.h"

namespace quorvel::references {

// One entry. Texts are copies as written, quotes and escapes included; positions count
// code points from the start of the text, ends exclusive.
struct ElementReferenceEntry {
  std::string elementType;
  std::string name;
  std::string value;
  std::uint32_t nameStart = 0;
  std::uint32_t nameEnd = 0;
  std::uint32_t valueStart = 0;
  std::uint32_t valueEnd = 0;

  [[nodiscard]] std::string_view elementTypeText() const noexcept;
  [[nodiscard]] std::string_view nameText() const noexcept;
  [[nodiscard]] std::string_view valueText() const noexcept;
  // "app.<type>.<name>", parts unquoted and not escaped.
  [[nodiscard]] std::string toEtsFormat() const;
  // "$<type>:<name>", parts unquoted and not escaped.
  [[nodiscard]] std::string toJsonFormat() const;
};

// `text` without one leading '"' and then one trailing '"', each only if present.
[[nodiscard]] std::string_view withoutQuotes(std::string_view text) noexcept;

// Parses `text` with `parser` (locked for the parse only) and returns its entries in text
// order. Syntax errors are no failure: entries come only from well-formed parts of the tree.
[[nodiscard]] std::vector<ElementReferenceEntry> findElementReferences(
    utils::tree_sitter::LockedParser& parser, std::string_view text);

}  // namespace quorvel::references
