#include "utils/tree_sitter/node_children.h"

// The library's private headers, from its sources' folder: in angle brackets, so that none
// of this folder's own headers of the same names is taken instead.
#include <language.h>
#include <subtree.h>

namespace quorvel::utils::tree_sitter {

namespace {

// What ts_node_new makes of a child record at `position`.
TSNode nodeAt(const TSTree* tree, const Subtree* record, Length position, TSSymbol alias) {
  return TSNode{{position.bytes, position.extent.row, position.extent.column, alias}, record, tree};
}

}  // namespace

void NodeChildren::reset(TSNode node) {
  tree_ = node.tree;
  levels_.clear();
  if (node.id != nullptr) enter(node);
}

void NodeChildren::enter(TSNode node) {
  const Subtree subtree = *static_cast<const Subtree*>(node.id);
  if (ts_subtree_child_count(subtree) == 0) return;
  levels_.push_back(Level{
      ts_subtree_children(subtree),
      subtree.ptr->child_count,
      0,
      0,
      ts_language_alias_sequence(ts_tree_language(tree_), subtree.ptr->production_id),
      ts_node_start_byte(node),
      ts_node_start_point(node),
  });
}

bool NodeChildren::next(TSNode& child) {
  while (!levels_.empty()) {
    Level& level = levels_.back();
    if (level.index == level.count) {
      levels_.pop_back();
      continue;
    }
    const Subtree* record = static_cast<const Subtree*>(level.children) + level.index;
    TSSymbol alias = 0;
    if (!ts_subtree_extra(*record)) {
      if (level.aliases != nullptr) alias = level.aliases[level.structuralIndex];
      ++level.structuralIndex;
    }
    // The first child's padding is the node's own, which its start already passed.
    Length position = {level.byte, level.point};
    if (level.index > 0) position = length_add(position, ts_subtree_padding(*record));
    const Length end = length_add(position, ts_subtree_size(*record));
    level.byte = end.bytes;
    level.point = end.extent;
    ++level.index;
    const TSNode found = nodeAt(tree_, record, position, alias);
    if (ts_subtree_visible(*record) || alias != 0) {
      child = found;
      return true;
    }
    // A hidden node stands for its own visible children, which come in its place.
    if (ts_subtree_child_count(*record) > 0 && record->ptr->visible_child_count > 0) enter(found);
  }
  return false;
}

}  // namespace quorvel::utils::tree_sitter
