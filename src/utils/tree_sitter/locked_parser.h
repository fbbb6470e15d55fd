// @brief A tree-sitter parser bound to one language, behind a lock so that holders of a
// shared handle never run two parses on it at once.
#pragma once

#include <tree_sitter/api.h>

#include <mutex>
#include <string_view>

#include "utils/tree_sitter/parser.h"
#include "utils/tree_sitter/tree.h"

namespace quorvel::utils::tree_sitter {

class LockedParser {
 public:
  // Aborts when the parser cannot be made or the library refuses `language`: both mean the
  // build links a grammar this library cannot run, which no input can cause or repair.
  explicit LockedParser(const TSLanguage* language) noexcept;

  // Parses `text` as UTF-8 from scratch, holding the lock only for the parse. Syntax errors
  // become error nodes inside the tree. The library addresses bytes with 32-bit offsets, so
  // only the first 4 GiB of a larger text are seen.
  [[nodiscard]] Tree parse(std::string_view text);

 private:
  std::mutex mutex_;
  Parser parser_;
};

}  // namespace quorvel::utils::tree_sitter
