// @brief Move-only owner of a tree-sitter syntax tree.
#pragma once

#include <tree_sitter/api.h>

#include <utility>

namespace quorvel::utils::tree_sitter {

class Tree {
 public:
  // Takes ownership of `tree`, which may be null.
  explicit Tree(TSTree* tree) noexcept : tree_(tree) {}
  ~Tree() { ts_tree_delete(tree_); }
  Tree(Tree&& other) noexcept : tree_(std::exchange(other.tree_, nullptr)) {}
  Tree& operator=(Tree&& other) noexcept {
    std::swap(tree_, other.tree_);
    return *this;
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  [[nodiscard]] TSTree* get() const noexcept { return tree_; }
  // Gives up the tree without deleting it: for a tree whose memory goes back another way.
  [[nodiscard]] TSTree* release() noexcept { return std::exchange(tree_, nullptr); }
  explicit operator bool() const noexcept { return tree_ != nullptr; }
  // The root node; the nodes stay valid only while this tree lives.
  [[nodiscard]] TSNode rootNode() const noexcept { return ts_tree_root_node(tree_); }

 private:
  TSTree* tree_;
};

}  // namespace quorvel::utils::tree_sitter
