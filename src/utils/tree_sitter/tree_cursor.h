// @brief Move-only owner of a tree-sitter tree cursor.
#pragma once

#include <tree_sitter/api.h>

#include <utility>

namespace quorvel::utils::tree_sitter {

class TreeCursor {
 public:
  // A cursor starting at `node`; it must not outlive the node's tree.
  explicit TreeCursor(TSNode node) noexcept : cursor_(ts_tree_cursor_new(node)) {}
  ~TreeCursor() {
    if (owned_) ts_tree_cursor_delete(&cursor_);
  }
  TreeCursor(TreeCursor&& other) noexcept
      : cursor_(other.cursor_), owned_(std::exchange(other.owned_, false)) {}
  TreeCursor& operator=(TreeCursor&& other) noexcept {
    std::swap(cursor_, other.cursor_);
    std::swap(owned_, other.owned_);
    return *this;
  }
  TreeCursor(const TreeCursor&) = delete;
  TreeCursor& operator=(const TreeCursor&) = delete;

  void reset(TSNode node) noexcept { ts_tree_cursor_reset(&cursor_, node); }
  bool gotoFirstChild() noexcept { return ts_tree_cursor_goto_first_child(&cursor_); }
  bool gotoNextSibling() noexcept { return ts_tree_cursor_goto_next_sibling(&cursor_); }
  [[nodiscard]] TSNode currentNode() const noexcept {
    return ts_tree_cursor_current_node(&cursor_);
  }

 private:
  TSTreeCursor cursor_;
  bool owned_ = true;
};

}  // namespace quorvel::utils::tree_sitter
