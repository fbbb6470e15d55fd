/*
 * Checks that one pass of NodeChildren gives the same children, in the same order, as asking
 * tree-sitter for each child by index. Empty, valid, commented and broken texts are parsed as
 * JSON, and each tree is walked from its root down with both readings compared at every node.
 * Leaves and the null node are tested separately, since they must give no child.
 */
#include "utils/tree_sitter/node_children.h"

#include <tree_sitter/api.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/tree_sitter/json_language.h"
#include "utils/tree_sitter/parser.h"

namespace quorvel::utils::tree_sitter {
namespace {

// ts_node_eq compares only id and tree; the context words are compared here too, so a node with
// the right identity but a wrong position also fails.
bool same(TSNode a, TSNode b) {
  for (int i = 0; i < 4; ++i) {
    if (a.context[i] != b.context[i]) return false;
  }
  return a.id == b.id && a.tree == b.tree;
}

// Every node of the tree under `node`, children read by index, must have the same children,
// field for field, when read in one pass. Returns the nodes checked.
std::size_t expectSameChildrenBelow(TSNode node, NodeChildren& children) {
  std::vector<TSNode> byIndex;
  const std::uint32_t count = ts_node_child_count(node);
  for (std::uint32_t i = 0; i < count; ++i) byIndex.push_back(ts_node_child(node, i));
  children.reset(node);
  std::vector<TSNode> inOnePass;
  for (TSNode child; children.next(child);) inOnePass.push_back(child);
  EXPECT_EQ(inOnePass.size(), byIndex.size()) << ts_node_type(node);
  // EXPECT_EQ lets the test go on after a size mismatch, so the loop stops at the shorter list.
  for (std::size_t i = 0; i < byIndex.size() && i < inOnePass.size(); ++i) {
    EXPECT_TRUE(same(inOnePass[i], byIndex[i]))
        << ts_node_type(node) << " child " << i << ": " << ts_node_type(inOnePass[i]) << " at "
        << ts_node_start_byte(inOnePass[i]) << " against " << ts_node_type(byIndex[i]) << " at "
        << ts_node_start_byte(byIndex[i]);
  }
  std::size_t checked = 1;
  // The recursion resets the shared `children`, which is harmless because this node's pass has
  // already been drained into inOnePass.
  for (TSNode child : byIndex) checked += expectSameChildrenBelow(child, children);
  return checked;
}

std::string longArray(int items) {
  std::string text = "{\"string\": [\n";
  for (int i = 0; i < items; ++i) {
    if (i > 0) text += ",\n";
    text += "  {\"name\": \"n" + std::to_string(i) + "\", \"value\": \"v\"}";
    // Items 0, 97, 194 and so on get a line comment. Its newline keeps the next item's comma,
    // added at the start of the next turn, out of the comment.
    if (i % 97 == 0) text += " // a note\n";
  }
  return text + "\n]}";
}

TEST(NodeChildren, GivesWhatChildByIndexGivesForEveryNode) {
  const std::vector<std::string> texts = {
      "",
      "{}",
      R"({"string":[{"name":"a","value":"b"},{"name":"c","value":"d"}]})",
      // Comments are extras: children of whatever node holds them, outside the structure.
      "// first\n{ /* a */ \"a\" /* b */ : /* c */ [1, /* d */ 2] // e\n} // last",
      "{\r\n  \"crlf\": [\r\n    \"x\",\r\n    \"y\"\r\n  ]\r\n}",
      "\xEF\xBB\xBF{\"bom\": \"Grüße 文件 \xF0\x9F\x98\x80\"}",
      R"({"e": "\n\u0041\\\"", "n": -1.5e+3, "t": true, "f": false, "z": null})",
      // Syntax errors: the parser's recovery makes ERROR nodes and assumed (missing) ones.
      R"({"a": })",
      R"({"a": [1, 2,, 3], "b": {"c" 1}})",
      R"({"unterminated": "abc)",
      "{\"a\": 1} trailing words [ ] {",
      R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]])",
      "}{][:,",
      longArray(3000),
  };
  for (const std::string& text : texts) {
    Parser parser = Parser::forLanguage(tree_sitter_json());
    const Tree tree = parser.parse(text);
    ASSERT_TRUE(tree) << text;
    NodeChildren children;
    EXPECT_GT(expectSameChildrenBelow(tree.rootNode(), children), 0u) << text;
  }
}

TEST(NodeChildren, LeafAndNullNodesHaveNone) {
  Parser parser = Parser::forLanguage(tree_sitter_json());
  const Tree tree = parser.parse("[1]");
  TSNode leaf = tree.rootNode();
  while (ts_node_child_count(leaf) > 0) leaf = ts_node_child(leaf, 0);
  TSNode child;
  NodeChildren ofLeaf(leaf);
  EXPECT_FALSE(ofLeaf.next(child));
  // The root has no parent, so ts_node_parent gives a null node here.
  NodeChildren ofNull(ts_node_parent(tree.rootNode()));
  EXPECT_FALSE(ofNull.next(child));
}

}  // namespace
}  // namespace quorvel::utils::tree_sitter
