// @brief Move-only owner of a tree-sitter parser.
#pragma once

#include <tree_sitter/api.h>

#include <utility>

namespace quorvel::utils::tree_sitter {

class Parser {
 public:
  // A new parser without a language; `get()` is null only when the library is out of memory.
  Parser() noexcept : parser_(ts_parser_new()) {}
  ~Parser() { ts_parser_delete(parser_); }
  Parser(Parser&& other) noexcept : parser_(std::exchange(other.parser_, nullptr)) {}
  Parser& operator=(Parser&& other) noexcept {
    std::swap(parser_, other.parser_);
    return *this;
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  [[nodiscard]] TSParser* get() const noexcept { return parser_; }

 private:
  TSParser* parser_;
};

}  // namespace quorvel::utils::tree_sitter
