// Feeds arbitrary bytes to the lexical path helpers. The input is one path, or a base and a
// name separated by a NUL byte for joinPath.
//   - cleanPath is idempotent, never empty, and leaves no "." or empty piece behind.
//   - parentPath is a prefix, and the path's components minus the last one.
//   - joinPath lets an absolute name win and otherwise only adds at most one '/'.
//   - componentEqual is reflexive and symmetric.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "utils/uri/path.h"

namespace {

using namespace quorvel::utils::uri;

void checkClean(std::string_view path) {
  const std::string cleaned = cleanPath(path);
  FUZZ_CHECK(!cleaned.empty(), "cleanPath gives the empty path");
  FUZZ_CHECK(cleanPath(cleaned) == cleaned, "cleanPath is not idempotent");
  FUZZ_CHECK(cleaned.find("//") == std::string::npos, "cleanPath leaves '//'");
  FUZZ_CHECK(cleaned == "/" || cleaned.back() != '/', "cleanPath leaves a trailing '/'");
  FUZZ_CHECK(cleaned.find("/./") == std::string::npos && !cleaned.ends_with("/.") &&
                 (cleaned == "." || !cleaned.starts_with("./")),
             "cleanPath leaves a '.' piece");
  FUZZ_CHECK((path.starts_with('/')) == (cleaned.starts_with('/')), "cleanPath changes rooting");
  // What is left of ".." stands before every name, and never after the root.
  std::size_t i = 0;
  bool seenName = false;
  while (i < cleaned.size()) {
    if (cleaned[i] == '/') {
      ++i;
      continue;
    }
    std::size_t end = cleaned.find('/', i);
    if (end == std::string::npos) end = cleaned.size();
    const std::string_view piece = std::string_view(cleaned).substr(i, end - i);
    if (piece == "..") {
      FUZZ_CHECK(!seenName, "cleanPath leaves a '..' after a name");
      FUZZ_CHECK(!cleaned.starts_with('/'), "cleanPath leaves a '..' after the root");
    } else if (piece == ".") {
      FUZZ_CHECK(cleaned == ".", "cleanPath leaves a '.' piece");
    } else {
      seenName = true;
    }
    i = end;
  }
}

void checkParent(std::string_view path) {
  const std::optional<std::string> parent = parentPath(path);
  if (!parent) return;
  FUZZ_CHECK(path.starts_with(*parent), "parentPath is not a prefix");
  FUZZ_CHECK(parent->size() < path.size(), "parentPath is not shorter");
  FUZZ_CHECK(!componentEqual(*parent, path), "parentPath names the same path");
  FUZZ_CHECK(*parent == "/" || !parent->ends_with('/'), "parentPath keeps a trailing '/'");
  if (parent->starts_with('/')) {
    FUZZ_CHECK(path.starts_with('/'), "parentPath adds a root");
  }
}

void checkJoin(std::string_view base, std::string_view name) {
  const std::string joined = joinPath(base, name);
  if (name.starts_with('/')) {
    FUZZ_CHECK(joined == name, "an absolute name does not replace the base");
    return;
  }
  FUZZ_CHECK(joined.starts_with(base) && joined.ends_with(name), "joinPath loses a part");
  FUZZ_CHECK(joined.size() == base.size() + name.size() ||
                 (joined.size() == base.size() + name.size() + 1 && joined[base.size()] == '/'),
             "joinPath adds more than one '/'");
  FUZZ_CHECK(base.empty() || base.ends_with('/') || joined.size() > base.size(),
             "joinPath puts nothing between");
  checkClean(joined);
  checkParent(joined);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  checkClean(all);
  checkParent(all);
  FUZZ_CHECK(componentEqual(all, all), "componentEqual is not reflexive");
  const std::size_t nul = all.find('\0');
  if (nul != std::string_view::npos) {
    const std::string_view base = all.substr(0, nul);
    const std::string_view name = all.substr(nul + 1);
    checkJoin(base, name);
    FUZZ_CHECK(componentEqual(base, name) == componentEqual(name, base),
               "componentEqual is not symmetric");
    FUZZ_CHECK(componentEqual(cleanPath(base), cleanPath(cleanPath(base))), "clean of clean");
  }
  return 0;
}
