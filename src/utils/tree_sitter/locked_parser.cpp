#include "utils/tree_sitter/locked_parser.h"

#include <cstdlib>

namespace quorvel::utils::tree_sitter {

LockedParser::LockedParser(const TSLanguage* language) noexcept : language_(language) {
  if (parser_.get() == nullptr || !ts_parser_set_language(parser_.get(), language)) std::abort();
}

Tree LockedParser::parse(std::string_view text) {
  const std::lock_guard lock(mutex_);
  return parser_.parse(text);
}

}  // namespace quorvel::utils::tree_sitter
