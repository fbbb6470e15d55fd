#include "references/element_json_file_reference.h"

#include <tree_sitter/api.h>

#include <optional>

#include "references/strict_json_entries.h"
#include "utils/code_point_counter.h"
#include "utils/tree_sitter/arena_tree.h"
#include "utils/tree_sitter/json_language.h"
#include "utils/tree_sitter/tree_cursor.h"

namespace quorvel::references {

namespace {

using utils::tree_sitter::TreeCursor;

bool isKind(TSNode node, std::string_view kind) noexcept {
  return ts_node_type(node) == kind;
}

TextSpan spanOf(std::string_view text, TSNode node) noexcept {
  const std::uint32_t start = ts_node_start_byte(node);
  const std::uint32_t end = ts_node_end_byte(node);
  if (start >= text.size() || end <= start) return {};
  return {start, end - start};
}

std::string_view textOf(std::string_view text, TSNode node) noexcept {
  return spanOf(text, node).in(text);
}

constexpr std::uint32_t kAskedChildren = 8;

// Visits the visible children of `node` in text order, moving `cursor` along big ones.
template <typename Visit>
void forEachChild(TreeCursor& cursor, TSNode node, Visit&& visit) {
  const std::uint32_t count = ts_node_child_count(node);
  if (count == 0) return;
  // A cursor step costs several times what asking a node for one child does, but that asks
  // from the first child every time: small nodes are asked, big ones walked.
  if (count <= kAskedChildren) {
    for (std::uint32_t i = 0; i < count; ++i) visit(ts_node_child(node, i));
    return;
  }
  cursor.reset(node);
  cursor.gotoFirstChild();
  // No step past the last child: it would search the hidden nodes after it.
  for (std::uint32_t i = 0;; ++i) {
    visit(cursor.currentNode());
    if (i + 1 == count) break;
    cursor.gotoNextSibling();
  }
}

struct StringMember {
  TextSpan text;
  std::uint32_t start;
};

// One cursor per level of the accepted shape, since each level walks while its parent's
// walk is suspended.
class Walk {
 public:
  Walk(std::string_view text, TSNode root) noexcept
      : text_(text),
        counter_(text),
        root_(root),
        objects_(root),
        members_(root),
        memberChildren_(root),
        arrayItems_(root),
        entryMembers_(root),
        entryMemberChildren_(root) {}

  ElementReferenceEntries run() {
    forEachChild(objects_, root_, [&](TSNode object) {
      if (!isKind(object, "object")) return;
      forEachChild(members_, object, [&](TSNode member) {
        if (isKind(member, "pair")) walkMember(member);
      });
    });
    return std::move(entries_);
  }

 private:
  void walkMember(TSNode member) {
    TextSpan elementType;
    forEachChild(memberChildren_, member, [&](TSNode child) {
      if (isKind(child, "string")) {
        elementType = spanOf(text_, child);
      } else if (isKind(child, "array")) {
        forEachChild(arrayItems_, child, [&](TSNode item) {
          if (isKind(item, "object")) walkEntry(elementType, item);
        });
      }
    });
  }

  void walkEntry(TextSpan elementType, TSNode entry) {
    std::optional<StringMember> name;
    std::optional<StringMember> value;
    forEachChild(entryMembers_, entry, [&](TSNode member) {
      if (!isKind(member, "pair")) return;
      TSNode strings[2];
      std::uint32_t stringCount = 0;
      forEachChild(entryMemberChildren_, member, [&](TSNode child) {
        if (!isKind(child, "string")) return;
        if (stringCount < 2) strings[stringCount] = child;
        ++stringCount;
      });
      if (stringCount != 2) return;
      const std::string_view key = textOf(text_, strings[0]);
      if (key == "\"value\"") {
        value = stringMember(strings[1]);
      } else if (key == "\"name\"") {
        name = stringMember(strings[1]);
      }
    });
    if (!name || !value) return;
    entries_.push_back(
        ElementReferenceEntry{elementType, name->text, value->text, name->start, value->start});
  }

  // Members are met in text order, so the counter only ever moves forward.
  StringMember stringMember(TSNode node) noexcept {
    return {spanOf(text_, node), counter_.positionOf(ts_node_start_byte(node))};
  }

  std::string_view text_;
  utils::CodePointCounter counter_;
  TSNode root_;
  TreeCursor objects_;
  TreeCursor members_;
  TreeCursor memberChildren_;
  TreeCursor arrayItems_;
  TreeCursor entryMembers_;
  TreeCursor entryMemberChildren_;
  ElementReferenceEntries entries_;
};

}  // namespace

std::string_view withoutQuotes(std::string_view text) noexcept {
  if (text.starts_with('"')) text.remove_prefix(1);
  if (text.ends_with('"')) text.remove_suffix(1);
  return text;
}

std::string_view TextSpan::in(std::string_view text) const noexcept {
  if (offset >= text.size()) return {};
  return text.substr(offset, length);
}

namespace {

// `start` plus the code points of `span`, saturating as positions do.
std::uint32_t endOf(std::uint32_t start, TextSpan span, std::string_view text) noexcept {
  const std::string_view bytes = span.in(text);
  const std::uint32_t count = utils::CodePointCounter(bytes).positionOf(bytes.size());
  return count > UINT32_MAX - start ? UINT32_MAX : start + count;
}

}  // namespace

std::uint32_t ElementReferenceEntry::nameEnd(std::string_view text) const noexcept {
  return endOf(nameStart, name, text);
}
std::uint32_t ElementReferenceEntry::valueEnd(std::string_view text) const noexcept {
  return endOf(valueStart, value, text);
}

std::string_view ElementReferenceTexts::elementTypeText() const noexcept {
  return withoutQuotes(elementType);
}
std::string_view ElementReferenceTexts::nameText() const noexcept {
  return withoutQuotes(name);
}
std::string_view ElementReferenceTexts::valueText() const noexcept {
  return withoutQuotes(value);
}

std::string ElementReferenceTexts::toEtsFormat() const {
  std::string form = "app.";
  form.append(elementTypeText()).append(".").append(nameText());
  return form;
}

std::string ElementReferenceTexts::toJsonFormat() const {
  std::string form = "$";
  form.append(elementTypeText()).append(":").append(nameText());
  return form;
}

ElementReferenceEntries findElementReferences(std::string_view text, utils::utf8::Text utf8) {
  if (std::optional<ElementReferenceEntries> entries = findEntriesInStrictJson(text, utf8)) {
    return std::move(*entries);
  }
  return findElementReferencesInTree(text);
}

ElementReferenceEntries findElementReferencesInTree(std::string_view text) {
  // In an arena: the tree of a large file costs millions of allocations.
  const utils::tree_sitter::ArenaTree parsed(tree_sitter_json(), text);
  if (!parsed.tree()) return {};
  return Walk(text, parsed.tree().rootNode()).run();
}

}  // namespace quorvel::references
