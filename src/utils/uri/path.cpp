/*
 * Joins, simplifies, shortens and compares '/'-separated paths as plain text, without asking the
 * file system, so symbolic links play no part. All but joining split the path into components
 * first, which hides repeated slashes and inner "." pieces from them.
 */
#include "utils/uri/path.h"

#include <vector>

namespace quorvel::utils::uri {

namespace {

enum class ComponentKind : unsigned char { Root, Current, Parent, Name };

// `text` views the path that was split, so that path has to outlive the component.
struct Component {
  ComponentKind kind;
  std::string_view text;
  std::size_t start;  // byte offset of the component in the path
};

// Root for leading slashes, Current only for a leading "." of a relative path, Parent
// for "..", Name for every other non-empty piece; empty and other "." pieces vanish.
std::vector<Component> components(std::string_view path) {
  std::vector<Component> out;
  std::size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    out.push_back({ComponentKind::Root, path.substr(0, 1), 0});
    while (i < path.size() && path[i] == '/') ++i;
  }
  // False after a root, so the "." in "/./a" vanishes while the one in "./a" is kept.
  bool first = out.empty();
  while (i < path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view piece = path.substr(i, end - i);
    if (piece == ".") {
      if (first) out.push_back({ComponentKind::Current, piece, i});
    } else if (piece == "..") {
      out.push_back({ComponentKind::Parent, piece, i});
    } else if (!piece.empty()) {
      out.push_back({ComponentKind::Name, piece, i});
    }
    first = false;
    i = end;
    while (i < path.size() && path[i] == '/') ++i;
  }
  return out;
}

}  // namespace

// An absolute `name` replaces `base` altogether, and an empty `name` leaves a trailing slash: "a"
// and "" give "a/".
std::string joinPath(std::string_view base, std::string_view name) {
  if (!name.empty() && name[0] == '/') return std::string(name);
  std::string out;
  out.reserve(base.size() + 1 + name.size());
  out.append(base);
  if (!base.empty() && base.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::string cleanPath(std::string_view path) {
  std::vector<Component> kept;
  for (const Component& c : components(path)) {
    switch (c.kind) {
      case ComponentKind::Current:
        break;
      case ComponentKind::Parent:
        // ".." cancels the name before it, is kept when there is none, and is dropped right after
        // the root: "a/../../b" becomes "../b" and "/../a" becomes "/a".
        if (!kept.empty() && kept.back().kind == ComponentKind::Name) {
          kept.pop_back();
        } else if (kept.empty() || kept.back().kind == ComponentKind::Parent) {
          kept.push_back(c);
        }
        break;
      default:
        kept.push_back(c);
    }
  }
  // Everything cancelled out, as in "a/..", or the path was empty.
  if (kept.empty()) return ".";
  std::string out;
  out.reserve(path.size());
  for (const Component& c : kept) {
    if (c.kind == ComponentKind::Root) {
      out.push_back('/');
      continue;
    }
    // The root already supplies its own slash.
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(c.text);
  }
  return out;
}

std::optional<std::string> parentPath(std::string_view path) {
  const std::vector<Component> parts = components(path);
  // An empty path and a bare root have no parent, whereas a single name such as "a" has the empty
  // string.
  if (parts.empty() || parts.back().kind == ComponentKind::Root) return std::nullopt;
  std::string_view head = path.substr(0, parts.back().start);
  // Trailing separators and "." pieces between the parent and the dropped component go;
  // a lone root stays.
  for (;;) {
    if (head.size() > 1 && head.back() == '/') {
      head.remove_suffix(1);
    } else if (head.size() >= 2 && head.substr(head.size() - 2) == "/.") {
      // Removes just the dot; the next round takes the slash, so "a/./b" shrinks from "a/./"
      // through "a/." and "a/" to "a".
      head.remove_suffix(1);
    } else {
      break;
    }
  }
  return std::string(head);
}

bool componentEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const std::vector<Component> ca = components(a);
  const std::vector<Component> cb = components(b);
  if (ca.size() != cb.size()) return false;
  for (std::size_t i = 0; i < ca.size(); ++i) {
    if (ca[i].kind != cb[i].kind) return false;
    // The other kinds need no text comparison, as their text is fixed. "a//b/" equals "a/./b", but
    // ".." is not resolved, so "a/../b" differs from "b".
    if (ca[i].kind == ComponentKind::Name && ca[i].text != cb[i].text) return false;
  }
  return true;
}

}  // namespace quorvel::utils::uri
