#include "utils/tree_sitter/arena_tree.h"

namespace quorvel::utils::tree_sitter {

ArenaTree::ArenaTree(const TSLanguage* language, std::string_view text)
    : parser_(nullptr), tree_(nullptr) {
  const ParseArena::Use use(arena_);
  parser_ = Parser::forLanguage(language);
  tree_ = parser_.parse(text);
}

ArenaTree::~ArenaTree() {
  // Their memory is the arena's: both must go while it is in use.
  const ParseArena::Use use(arena_);
  tree_ = Tree(nullptr);
  parser_ = Parser(nullptr);
}

}  // namespace quorvel::utils::tree_sitter
