// Feeds arbitrary bytes to the element-reference walk, as the text of an element JSON file.
// The walk must not fail on any text. For UTF-8 text (what a file record holds) the positions
// of every entry cut exactly its name and value out of the text's code points, names and
// values are the texts of string nodes, and entries come in text order.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "check.h"
#include "references/element_json_file_reference.h"
#include "utils/tree_sitter/json_language.h"
#include "utils/tree_sitter/locked_parser.h"
#include "utils/utf8.h"

namespace {

using quorvel::references::ElementReferenceEntry;

// Byte offsets of each code point of a UTF-8 text, plus the end.
std::vector<std::size_t> codePointOffsets(std::string_view text) {
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!quorvel::utils::utf8::isContinuation(static_cast<unsigned char>(text[i]))) {
      offsets.push_back(i);
    }
  }
  offsets.push_back(text.size());
  return offsets;
}

std::string_view cut(std::string_view text, const std::vector<std::size_t>& offsets,
                     std::uint32_t start, std::uint32_t end) {
  FUZZ_CHECK(start <= end && end < offsets.size(), "positions outside the text");
  return text.substr(offsets[start], offsets[end] - offsets[start]);
}

// A string node begins with its opening quote. Its closing quote may be one the parser only
// assumed (a string cut off by the end of the text), and a string it assumed entirely is empty.
bool isStringText(std::string_view text) {
  return text.empty() || text.front() == '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A parser per input, as each file record has its own: one kept across inputs holds on to
  // memory between runs, which sets libFuzzer's leak check off after every one of them.
  quorvel::utils::tree_sitter::LockedParser parser(tree_sitter_json());
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<ElementReferenceEntry> entries =
      quorvel::references::findElementReferences(parser, text);
  for (const ElementReferenceEntry& entry : entries) {
    (void)entry.toEtsFormat();
    (void)entry.toJsonFormat();
  }
  if (!quorvel::utils::utf8::isValid(text)) return 0;

  const std::vector<std::size_t> offsets = codePointOffsets(text);
  std::uint32_t previousName = 0;
  for (const ElementReferenceEntry& entry : entries) {
    FUZZ_CHECK(cut(text, offsets, entry.nameStart, entry.nameEnd) == entry.name,
               "name positions do not cut the name");
    FUZZ_CHECK(cut(text, offsets, entry.valueStart, entry.valueEnd) == entry.value,
               "value positions do not cut the value");
    FUZZ_CHECK(isStringText(entry.name) && isStringText(entry.value),
               "name or value is not a string's text");
    FUZZ_CHECK(entry.nameEnd <= entry.valueStart || entry.valueEnd <= entry.nameStart,
               "name and value overlap");
    FUZZ_CHECK(isStringText(entry.elementType), "element type is not a string's text");
    FUZZ_CHECK(entry.nameStart >= previousName, "entries out of text order");
    previousName = entry.nameStart;
    FUZZ_CHECK(entry.toEtsFormat() == "app." + std::string(entry.elementTypeText()) + "." +
                                          std::string(entry.nameText()),
               "toEtsFormat");
  }
  return 0;
}
