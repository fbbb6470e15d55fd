// @brief Move-only owner of a tree-sitter parser.
#pragma once

#include <tree_sitter/api.h>

#include <string_view>
#include <utility>

#include "utils/tree_sitter/tree.h"

namespace quorvel::utils::tree_sitter {

class Parser {
 public:
  // A new parser without a language; `get()` is null only when the library is out of memory.
  Parser() noexcept : parser_(ts_parser_new()) {}
  // Takes ownership of `parser`, which may be null.
  explicit Parser(TSParser* parser) noexcept : parser_(parser) {}
  // A new parser set to `language`. Aborts when the parser cannot be made or the library
  // refuses the language: both mean the build links a grammar this library cannot run,
  // which no input can cause or repair.
  [[nodiscard]] static Parser forLanguage(const TSLanguage* language) noexcept;
  ~Parser() { ts_parser_delete(parser_); }
  Parser(Parser&& other) noexcept : parser_(std::exchange(other.parser_, nullptr)) {}
  Parser& operator=(Parser&& other) noexcept {
    std::swap(parser_, other.parser_);
    return *this;
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  [[nodiscard]] TSParser* get() const noexcept { return parser_; }
  // Gives up the parser without deleting it: for a parser whose memory goes back another way.
  [[nodiscard]] TSParser* release() noexcept { return std::exchange(parser_, nullptr); }

  // Parses `text` as UTF-8 from scratch with the language set before. Syntax errors become
  // error nodes inside the tree. The library addresses bytes with 32-bit offsets, so only the
  // first 4 GiB of a larger text are seen.
  [[nodiscard]] Tree parse(std::string_view text);

 private:
  TSParser* parser_;
};

}  // namespace quorvel::utils::tree_sitter
