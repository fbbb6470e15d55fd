/*
 * Each parse runs wholly under the mutex, and the caller reads the returned tree with the lock
 * already released.
 */
#include "utils/tree_sitter/locked_parser.h"

namespace quorvel::utils::tree_sitter {

LockedParser::LockedParser(const TSLanguage* language) noexcept
    : parser_(Parser::forLanguage(language)), language_(language) {}

Tree LockedParser::parse(std::string_view text) {
  const std::lock_guard lock(mutex_);
  return parser_.parse(text);
}

}  // namespace quorvel::utils::tree_sitter
