/*
 * Decides by name alone which directories in a resource root count, and what each name says.
 * Listing and reading a name share the same two tests: the fixed names, compared exactly, and the
 * qualifier analysis, where an empty result means the name is no resource directory.
 */
#include "resource_directory/resource_directory.h"

#include <array>
#include <memory>

#include "utils/fs/file_system.h"
#include "utils/qualifier/utils_impl.h"
#include "utils/uri/path.h"
#include "utils/utf8.h"

namespace quorvel::resource_directory {

namespace {

using utils::json::JsonDocument;
using utils::json::JsonMember;
using utils::json::JsonValue;

constexpr std::array<std::string_view, 3> kFixedNames = {"base", "rawfile", "resfile"};

bool isFixedName(std::string_view name) {
  for (std::string_view fixed : kFixedNames) {
    if (name == fixed) return true;
  }
  return false;
}

// The last component when it is a normal name; empty for the root, "." and "..". Like
// every component reading, trailing separators and "." pieces do not count.
std::string_view lastName(std::string_view path) {
  // Strips one trailing piece a round, since removing one can expose another: "/a/base/./" becomes
  // "/a/base/.", then "/a/base", which gives "base". "/" shrinks to nothing and gives the empty
  // name.
  for (;;) {
    if (!path.empty() && path.back() == '/') {
      path.remove_suffix(1);
    } else if (path.size() >= 2 && path.substr(path.size() - 2) == "/.") {
      path.remove_suffix(2);
    } else {
      break;
    }
  }
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "." || name == "..") return {};
  return name;
}

}  // namespace

bool isResourceDirectoryName(std::string_view name) {
  return isFixedName(name) || !utils::qualifier::analyzeQualifier(name).empty();
}

std::vector<std::string> listResourceDirectories(const std::string& root) {
  std::vector<std::string> paths;
  utils::fs::DirectoryListing listing(root);
  utils::fs::DirectoryListing::Entry entry;
  while (listing.next(entry)) {
    // Drops files before their names are converted and analyzed.
    if (entry.type != utils::fs::EntryType::Directory) continue;
    // A copy of its own, because entry.name is valid only until the next call of next().
    const std::string name = utils::utf8::toTextLossy(entry.name);
    if (!isResourceDirectoryName(name)) continue;
    paths.push_back(utils::uri::joinPath(root, name));
  }
  return paths;
}

JsonDocument qualifiersOf(std::string_view fsPath) {
  const std::string name = utils::utf8::toTextLossy(lastName(fsPath));
  // Tested before any analysis, so a fixed name always gives a string, never an array.
  if (isFixedName(name)) return JsonDocument::string(name);
  auto storage = std::make_shared<utils::json::JsonStorage>();
  std::vector<JsonValue> qualifiers;
  // An unrecognized name skips the loop and leaves an empty array.
  for (const auto& qualifier : utils::qualifier::analyzeQualifier(name)) {
    // In key order.
    const JsonMember members[] = {
        {storage->key("qualifier_type"),
         storage->string(utils::qualifier::qualifierTypeName(qualifier.qualifierType))},
        {storage->key("qualifier_value"), storage->string(qualifier.qualifierValue)}};
    qualifiers.push_back(storage->object(members));
  }
  const JsonValue array = storage->array(qualifiers);
  // The array is built before this line because the move leaves `storage` empty.
  return {std::move(storage), array};
}

}  // namespace quorvel::resource_directory
