/*
 * Feeds a text to tree-sitter through a read callback that hands over everything from the asked
 * offset in one piece, without copying it.
 */
#include "utils/tree_sitter/parser.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace quorvel::utils::tree_sitter {

namespace {

struct Source {
  const char* data;
  std::uint32_t size;
};

const char* readFrom(void* payload, std::uint32_t byteIndex, TSPoint, std::uint32_t* bytesRead) {
  const Source& source = *static_cast<const Source*>(payload);
  // The library takes an empty piece as the end of the input.
  if (byteIndex >= source.size) {
    *bytesRead = 0;
    return "";
  }
  *bytesRead = source.size - byteIndex;
  return source.data + byteIndex;
}

}  // namespace

Parser Parser::forLanguage(const TSLanguage* language) noexcept {
  Parser parser;
  if (parser.get() == nullptr || !ts_parser_set_language(parser.get(), language)) std::abort();
  return parser;
}

Tree Parser::parse(std::string_view text) {
  constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();
  // Clamped before the cast, which would otherwise wrap: a text of 2^32 + 5 bytes would be parsed
  // as 5 bytes.
  Source source{text.data(),
                static_cast<std::uint32_t>(text.size() < kMaxBytes ? text.size() : kMaxBytes)};
  const TSInput input{&source, readFrom, TSInputEncodingUTF8, nullptr};
  const TSParseOptions options{nullptr, nullptr};
  return Tree(ts_parser_parse_with_options(parser_, nullptr, input, options));
}

}  // namespace quorvel::utils::tree_sitter
