#include "references/element_json_file_reference.h"

#include <tree_sitter/api.h>

#include <optional>
#include <vector>

#include "references/strict_json_entries.h"
#include "utils/code_point_counter.h"
#include "utils/tree_sitter/arena_tree.h"
#include "utils/tree_sitter/json_language.h"
#include "utils/tree_sitter/node_children.h"
#include "utils/tree_sitter/read_ahead.h"

namespace quorvel::references {

namespace {

using utils::tree_sitter::NodeChildren;

// The kinds of node the walk tells apart, by symbol: comparing the names at every node cost
// more than the rest of a step.
enum class Kind : std::uint8_t { Other, Object, Pair, String, Array };

class Kinds {
 public:
  explicit Kinds(const TSLanguage* language) {
    const std::uint32_t count = ts_language_symbol_count(language);
    kinds_.assign(count, Kind::Other);
    for (std::uint32_t symbol = 0; symbol < count; ++symbol) {
      const char* name = ts_language_symbol_name(language, static_cast<TSSymbol>(symbol));
      if (name != nullptr) kinds_[symbol] = kindNamed(name);
    }
  }

  [[nodiscard]] Kind of(TSNode node) const noexcept {
    const TSSymbol symbol = ts_node_symbol(node);
    return symbol < kinds_.size() ? kinds_[symbol] : Kind::Other;
  }

 private:
  static Kind kindNamed(std::string_view name) noexcept {
    if (name == "object") return Kind::Object;
    if (name == "pair") return Kind::Pair;
    if (name == "string") return Kind::String;
    if (name == "array") return Kind::Array;
    return Kind::Other;
  }

  std::vector<Kind> kinds_;
};

TextSpan spanOf(std::string_view text, TSNode node) noexcept {
  const std::uint32_t start = ts_node_start_byte(node);
  const std::uint32_t end = ts_node_end_byte(node);
  if (start >= text.size() || end <= start) return {};
  return {start, end - start};
}

std::string_view textOf(std::string_view text, TSNode node) noexcept {
  return spanOf(text, node).in(text);
}

struct StringMember {
  TextSpan text;
  std::uint32_t start;
};

// One reader of children per level of the accepted shape, since each level reads while its
// parent's reading is suspended.
class Walk {
 public:
  Walk(std::string_view text, TSNode root)
      : text_(text), counter_(text), kinds_(ts_tree_language(root.tree)), root_(root) {}

  ElementReferenceEntries run() {
    forEachChild(objects_, root_, [&](TSNode object) {
      if (kinds_.of(object) != Kind::Object) return;
      forEachChild(members_, object, [&](TSNode member) {
        if (kinds_.of(member) == Kind::Pair) walkMember(member);
      });
    });
    return std::move(entries_);
  }

 private:
  template <typename Visit>
  static void forEachChild(NodeChildren& children, TSNode node, Visit&& visit) {
    children.reset(node);
    for (TSNode child; children.next(child);) visit(child);
  }

  void walkMember(TSNode member) {
    TextSpan elementType;
    forEachChild(memberChildren_, member, [&](TSNode child) {
      const Kind kind = kinds_.of(child);
      if (kind == Kind::String) {
        elementType = spanOf(text_, child);
      } else if (kind == Kind::Array) {
        forEachChild(arrayItems_, child, [&](TSNode item) {
          ahead_.follow(item);
          if (kinds_.of(item) == Kind::Object) walkEntry(elementType, item);
        });
      }
    });
  }

  void walkEntry(TextSpan elementType, TSNode entry) {
    std::optional<StringMember> name;
    std::optional<StringMember> value;
    forEachChild(entryMembers_, entry, [&](TSNode member) {
      if (kinds_.of(member) != Kind::Pair) return;
      TSNode strings[2];
      std::uint32_t stringCount = 0;
      forEachChild(entryMemberChildren_, member, [&](TSNode child) {
        if (kinds_.of(child) != Kind::String) return;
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
  Kinds kinds_;
  TSNode root_;
  NodeChildren objects_;
  NodeChildren members_;
  NodeChildren memberChildren_;
  NodeChildren arrayItems_;
  NodeChildren entryMembers_;
  NodeChildren entryMemberChildren_;
  utils::tree_sitter::ReadAhead ahead_;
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
