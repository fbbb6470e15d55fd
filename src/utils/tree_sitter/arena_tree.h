// @brief A syntax tree parsed in an arena of its own (parse_arena.h), on a parser made for
// the parse in the same arena. The tree and its nodes are read as any other tree's; only
// the memory behind them differs, and it all goes back at once when the ArenaTree ends,
// without the tree or the parser being deleted node by node.
#pragma once

#include <tree_sitter/api.h>

#include <string_view>

#include "utils/tree_sitter/parse_arena.h"
#include "utils/tree_sitter/parser.h"
#include "utils/tree_sitter/tree.h"

namespace quorvel::utils::tree_sitter {

class ArenaTree {
 public:
  // Parses `text` as Parser::parse does, on a parser from Parser::forLanguage.
  ArenaTree(const TSLanguage* language, std::string_view text);
  ~ArenaTree();
  ArenaTree(const ArenaTree&) = delete;
  ArenaTree& operator=(const ArenaTree&) = delete;

  [[nodiscard]] const Tree& tree() const noexcept { return tree_; }

 private:
  // Declared first: made before the parser and the tree, ended after them.
  ParseArena arena_;
  Parser parser_;
  Tree tree_;
};

}  // namespace quorvel::utils::tree_sitter
