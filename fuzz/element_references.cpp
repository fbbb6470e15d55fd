// Feeds arbitrary bytes to the element-reference walk, as the text of an element JSON file.
// The walk must not fail on any text, and must find what a plain walk over the same tree by
// child index finds. For UTF-8 text (what a file record holds) the positions of every entry
// cut exactly its name and value out of the text's code points, names and values are the
// texts of string nodes, and entries come in text order. The children of every node, read in
// one pass, are those read by index.
#include <tree_sitter/api.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "references/element_json_file_reference.h"
#include "utils/tree_sitter/json_language.h"
#include "utils/tree_sitter/node_children.h"
#include "utils/tree_sitter/parser.h"
#include "utils/utf8.h"

namespace {

using quorvel::references::ElementReferenceEntry;
using quorvel::references::ElementReferenceTexts;

// Byte offsets of each code point of a UTF-8 text, plus the end.
std::vector<std::size_t> codePointOffsets(std::string_view text) {
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!quorvel::utils::utf8::isContinuation(static_cast<unsigned char>(text[i]))) {
      offsets.push_back(i);
    }
  }
  offsets.push_back(text.size());
  return offsets;
}

std::string_view cut(std::string_view text, const std::vector<std::size_t>& offsets,
                     std::uint32_t start, std::uint32_t end) {
  FUZZ_CHECK(start <= end && end < offsets.size(), "positions outside the text");
  return text.substr(offsets[start], offsets[end] - offsets[start]);
}

// A string node begins with its opening quote. Its closing quote may be one the parser only
// assumed (a string cut off by the end of the text), and a string it assumed entirely is empty.
bool isStringText(std::string_view text) {
  return text.empty() || text.front() == '"';
}

bool is(TSNode node, std::string_view kind) {
  return ts_node_type(node) == kind;
}

struct Found {
  std::string type, name, value;
  std::uint32_t nameStart, nameEnd, valueStart, valueEnd;  // bytes
};

std::string textOf(std::string_view text, TSNode node) {
  const std::uint32_t start = ts_node_start_byte(node);
  const std::uint32_t end = ts_node_end_byte(node);
  if (start >= text.size() || end <= start) return {};
  return std::string(text.substr(start, end - start));
}

// The accepted shape, walked by child index: document > object > pair > array > object > pair
// of two strings keyed "name" or "value".
std::vector<Found> plainWalk(std::string_view text, TSNode root) {
  std::vector<Found> found;
  for (std::uint32_t a = 0; a < ts_node_child_count(root); ++a) {
    const TSNode object = ts_node_child(root, a);
    if (!is(object, "object")) continue;
    for (std::uint32_t b = 0; b < ts_node_child_count(object); ++b) {
      const TSNode member = ts_node_child(object, b);
      if (!is(member, "pair")) continue;
      std::string type;
      for (std::uint32_t c = 0; c < ts_node_child_count(member); ++c) {
        const TSNode child = ts_node_child(member, c);
        if (is(child, "string")) type = textOf(text, child);
        if (!is(child, "array")) continue;
        for (std::uint32_t d = 0; d < ts_node_child_count(child); ++d) {
          const TSNode entry = ts_node_child(child, d);
          if (!is(entry, "object")) continue;
          std::optional<TSNode> name, value;
          for (std::uint32_t e = 0; e < ts_node_child_count(entry); ++e) {
            const TSNode pair = ts_node_child(entry, e);
            if (!is(pair, "pair")) continue;
            std::vector<TSNode> strings;
            for (std::uint32_t f = 0; f < ts_node_child_count(pair); ++f) {
              if (is(ts_node_child(pair, f), "string")) strings.push_back(ts_node_child(pair, f));
            }
            if (strings.size() != 2) continue;
            const std::string key = textOf(text, strings[0]);
            if (key == "\"value\"") value = strings[1];
            if (key == "\"name\"") name = strings[1];
          }
          if (!name || !value) continue;
          found.push_back({type, textOf(text, *name), textOf(text, *value),
                           ts_node_start_byte(*name), ts_node_end_byte(*name),
                           ts_node_start_byte(*value), ts_node_end_byte(*value)});
        }
      }
    }
  }
  return found;
}

std::uint32_t codePointsBefore(std::string_view text, std::uint32_t offset) {
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    count += quorvel::utils::utf8::isContinuation(static_cast<unsigned char>(text[i])) ? 0 : 1;
  }
  return count;
}

bool sameNode(TSNode a, TSNode b) {
  for (int i = 0; i < 4; ++i) {
    if (a.context[i] != b.context[i]) return false;
  }
  return a.id == b.id && a.tree == b.tree;
}

// The children read in one pass are those read by index, at every node of the tree.
void checkChildrenBelow(TSNode node, quorvel::utils::tree_sitter::NodeChildren& children) {
  const std::uint32_t count = ts_node_child_count(node);
  children.reset(node);
  std::uint32_t i = 0;
  for (TSNode child; children.next(child); ++i) {
    FUZZ_CHECK(i < count && sameNode(child, ts_node_child(node, i)),
               "a child read in one pass differs from the child by index");
  }
  FUZZ_CHECK(i == count, "one pass reads another number of children");
  for (i = 0; i < count; ++i) checkChildrenBelow(ts_node_child(node, i), children);
}

void checkAgainstPlainWalk(std::string_view text,
                           const quorvel::references::ElementReferenceEntries& entries) {
  quorvel::utils::tree_sitter::Parser parser =
      quorvel::utils::tree_sitter::Parser::forLanguage(tree_sitter_json());
  const quorvel::utils::tree_sitter::Tree tree = parser.parse(text);
  FUZZ_CHECK(static_cast<bool>(tree), "no tree");
  quorvel::utils::tree_sitter::NodeChildren children;
  checkChildrenBelow(tree.rootNode(), children);
  const std::vector<Found> expected = plainWalk(text, tree.rootNode());
  FUZZ_CHECK(expected.size() == entries.size(), "the walk finds another number of entries");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ElementReferenceEntry& got = entries[i];
    const ElementReferenceTexts texts = got.textsIn(text);
    const Found& want = expected[i];
    FUZZ_CHECK(texts.elementType == want.type, "element type differs from the plain walk");
    FUZZ_CHECK(texts.name == want.name && texts.value == want.value,
               "name or value differs from the plain walk");
    FUZZ_CHECK(got.nameStart == codePointsBefore(text, want.nameStart) &&
                   got.nameEnd(text) == codePointsBefore(text, want.nameEnd) &&
                   got.valueStart == codePointsBefore(text, want.valueStart) &&
                   got.valueEnd(text) == codePointsBefore(text, want.valueEnd),
               "positions differ from the plain walk");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const quorvel::references::ElementReferenceEntries entries =
      quorvel::references::findElementReferences(text);
  for (const ElementReferenceEntry& entry : entries) {
    (void)entry.textsIn(text).toEtsFormat();
    (void)entry.textsIn(text).toJsonFormat();
  }
  checkAgainstPlainWalk(text, entries);
  if (!quorvel::utils::utf8::isValid(text)) return 0;

  const std::vector<std::size_t> offsets = codePointOffsets(text);
  std::uint32_t previousName = 0;
  for (const ElementReferenceEntry& entry : entries) {
    const ElementReferenceTexts texts = entry.textsIn(text);
    const std::uint32_t nameEnd = entry.nameEnd(text);
    const std::uint32_t valueEnd = entry.valueEnd(text);
    FUZZ_CHECK(cut(text, offsets, entry.nameStart, nameEnd) == texts.name,
               "name positions do not cut the name");
    FUZZ_CHECK(cut(text, offsets, entry.valueStart, valueEnd) == texts.value,
               "value positions do not cut the value");
    FUZZ_CHECK(isStringText(texts.name) && isStringText(texts.value),
               "name or value is not a string's text");
    FUZZ_CHECK(nameEnd <= entry.valueStart || valueEnd <= entry.nameStart,
               "name and value overlap");
    FUZZ_CHECK(isStringText(texts.elementType), "element type is not a string's text");
    FUZZ_CHECK(entry.nameStart >= previousName, "entries out of text order");
    previousName = entry.nameStart;
    FUZZ_CHECK(texts.toEtsFormat() == "app." + std::string(texts.elementTypeText()) + "." +
                                          std::string(texts.nameText()),
               "toEtsFormat");
  }
  return 0;
}
