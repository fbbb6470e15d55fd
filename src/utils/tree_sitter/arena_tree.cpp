#include "utils/tree_sitter/arena_tree.h"

namespace quorvel::utils::tree_sitter {

ArenaTree::ArenaTree(const TSLanguage* language, std::string_view text)
    : parser_(nullptr), tree_(nullptr) {
  const ParseArena::Use use(arena_);
  parser_ = Parser::forLanguage(language);
  tree_ = parser_.parse(text);
}

ArenaTree::~ArenaTree() {
  // Every block of the tree and the parser is the arena's, and all of them go back when it
  // ends: deleting them first would only visit each node of the tree to free nothing.
  static_cast<void>(tree_.release());
  static_cast<void>(parser_.release());
}

}  // namespace quorvel::utils::tree_sitter
