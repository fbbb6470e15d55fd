// @brief The entries of an element JSON file found in one pass over its text, without a syntax
// tree, for the texts where that pass provably finds what the tree walk finds.
//
// The tree-sitter JSON grammar reads every strict JSON text (RFC 8259) the way a JSON reader
// does, with two exceptions the pass refuses: an exponent with a '+' sign, which the grammar's
// number token lacks, and whitespace beyond space, tab, line feed and carriage return, which the
// grammar takes but JSON does not. The parser skips a byte-order mark at the start of a text,
// and so does the pass. Within that subset the tree has no error nodes and the walk's shape is
// the text's own nesting, so the pass follows the same rules over the same structure.
#pragma once

#include <optional>
#include <string_view>

#include "references/element_json_file_reference.h"
#include "utils/utf8.h"

namespace quorvel::references {

// The entries of `text` in text order, exactly as the tree walk finds them, when `text` is
// one strict JSON value (optionally after a byte-order mark) in well-formed UTF-8 that nests no
// deeper than the pass keeps track of; nothing otherwise, and then the tree walk must decide.
// Told that `text` is well-formed UTF-8, the pass does not check it again.
[[nodiscard]] std::optional<ElementReferenceEntries> findEntriesInStrictJson(
    std::string_view text, utils::utf8::Text utf8 = utils::utf8::Text::Unchecked);

}  // namespace quorvel::references
