// @brief The children of a syntax tree node, in order: the nodes ts_node_child(node, i) gives
// for every i below ts_node_child_count(node), found in one pass. ts_node_child starts from the
// first child at every call, and a cursor does more work per step than a walk that knows it
// only goes forward, through the hidden nodes (a long array's repetitions) in between.
//
// It reads the tree's own records, so it is built against the library's sources (the ones
// the tree_sitter target compiles) and must be checked again when they change. The nodes it
// gives are valid as long as the tree is.
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <vector>

namespace quorvel::utils::tree_sitter {

class NodeChildren {
 public:
  NodeChildren() = default;
  explicit NodeChildren(TSNode node) { reset(node); }

  // Starts over at the first child of `node`; keeps the room already taken.
  void reset(TSNode node);
  // The next child, or false when there is none.
  [[nodiscard]] bool next(TSNode& child);

 private:
  // One node whose children are being read: the node itself, then the hidden ones inside it.
  struct Level {
    const void* children;  // the node's child records
    std::uint32_t count;
    std::uint32_t index;
    std::uint32_t structuralIndex;  // among the children that are not extras
    const TSSymbol* aliases;        // the production's aliases, or null
    std::uint32_t byte;             // where the next child's padding begins, past the first
    TSPoint point;
  };

  void enter(TSNode node);

  const TSTree* tree_ = nullptr;
  std::vector<Level> levels_;
};

}  // namespace quorvel::utils::tree_sitter
