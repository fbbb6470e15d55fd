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
  // Aborts as Parser::forLanguage does.
  explicit LockedParser(const TSLanguage* language) noexcept;

  // Parses `text` as Parser::parse does, holding the lock only for the parse.
  [[nodiscard]] Tree parse(std::string_view text);

  // The parser's language, for a parse on a parser of its own (ArenaTree).
  [[nodiscard]] const TSLanguage* language() const noexcept { return language_; }

 private:
  std::mutex mutex_;
  Parser parser_;
  const TSLanguage* language_;
};

}  // namespace quorvel::utils::tree_sitter
