// The one-pass reading of strict JSON element files against the tree walk: whenever the pass
// takes a text, its entries must be the tree walk's, span for span and position for position.
//
// An input is the text itself, or, when its first byte is 0xFF (which no UTF-8 text holds, so
// the pass would refuse it anyway), a stream of choices for a generator of element files that
// are mostly strict JSON with the unusual parts the pass must get right: escapes, byte-order
// marks, multi-byte and non-BMP text, number forms, whitespace kinds, duplicate and escaped
// keys, deep nesting, and now and then a piece just outside the subset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "references/element_json_file_reference.h"
#include "references/strict_json_entries.h"
#include "utils/utf8.h"

namespace {

using quorvel::references::ElementReferenceEntry;
using quorvel::references::TextSpan;

class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // A choice below `n`; 0 once the input is used up, so that every text ends. Zero is the
  // plain choice everywhere, the last one the fault, since inputs are full of zero bytes.
  unsigned pick(unsigned n) { return i_ < size_ ? data_[i_++] % n : 0; }
  [[nodiscard]] bool done() const { return i_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t i_ = 0;
};

class Generator {
 public:
  explicit Generator(Choices& choices) : c_(choices) {}

  std::string file() {
    if (c_.pick(8) == 0) out_ += "\xEF\xBB\xBF";
    space();
    if (c_.pick(16) == 0) {
      value(0);
    } else {
      object(0, [this](unsigned depth) {
        if (c_.pick(5) == 0) return value(depth);
        array(depth, [this](unsigned d) { c_.pick(4) == 0 ? value(d) : entry(d); });
      });
    }
    space();
    if (c_.pick(32) == 31) out_ += piece();
    return out_;
  }

 private:
  template <typename Member>
  void object(unsigned depth, Member member) {
    out_ += '{';
    space();
    for (unsigned n = 0; !c_.done() && c_.pick(4) != 0; ++n) {
      if (n > 0) separator();
      out_ += string();
      space();
      out_ += ':';
      space();
      member(depth + 1);
      space();
    }
    out_ += '}';
  }

  template <typename Item>
  void array(unsigned depth, Item item) {
    out_ += '[';
    space();
    for (unsigned n = 0; !c_.done() && c_.pick(4) != 0; ++n) {
      if (n > 0) separator();
      item(depth + 1);
      space();
    }
    out_ += ']';
  }

  void entry(unsigned depth) {
    object(depth, [this](unsigned d) { c_.pick(3) == 0 ? value(d) : (void)(out_ += string()); });
  }

  void value(unsigned depth) {
    switch (depth > 600 ? 0 : c_.pick(8)) {
      case 0:
        out_ += string();
        break;
      case 1:
        number();
        break;
      case 2: {
        static constexpr std::string_view kWords[] = {"true", "false", "null"};
        out_ += kWords[c_.pick(3)];
        break;
      }
      case 3:
      case 4:
        array(depth, [this](unsigned d) { value(d); });
        break;
      case 5:
        array(depth, [this](unsigned d) { entry(d); });
        break;
      default:
        object(depth, [this](unsigned d) { value(d); });
        break;
    }
  }

  std::string string() {
    static constexpr std::string_view kKeys[] = {"\"name\"",       "\"value\"", "\"string\"",
                                                 "\"n\\u0061me\"", "\"name \"", "\"\""};
    if (c_.pick(2) == 0) return std::string(kKeys[c_.pick(std::size(kKeys))]);
    static constexpr std::string_view kPieces[] = {
        "a",
        "name",
        "value",
        " ",
        "//",
        "/*",
        "*/",
        "\\\"",
        "\\\\",
        "\\/",
        "\\b",
        "\\f",
        "\\n",
        "\\r",
        "\\t",
        "\\u00e9",
        "\\uD83D",
        "\\uDE00",
        "\\u0000",
        "ü",
        "文",
        "\xF0\x9F\x98\x80",
        "\xE2\x80\xA8",
        "\x7F",
        "\xC2\x80",
        "\xEF\xBB\xBF",
        "\xEF\xBF\xBF",
        "'",
        "{",
        "]",
        ",",
        ":",
    };
    // Now and then what a JSON string must not hold.
    static constexpr std::string_view kFaults[] = {"\t",  "\n",   "\\u12",
                                                   "\\x", "\xC3", "\xED\xA0\x80"};
    std::string s = "\"";
    for (unsigned n = c_.pick(6); n > 0; --n) {
      s += c_.pick(64) == 63 ? kFaults[c_.pick(std::size(kFaults))]
                             : kPieces[c_.pick(std::size(kPieces))];
    }
    return s + "\"";
  }

  void number() {
    // Now and then a form JSON refuses, or one the grammar's number token lacks ('+').
    static constexpr std::string_view kFaults[] = {"01",   "1.", "1e", "1E--1", "1e+5",
                                                   "1E+0", "+1", ".5", "-"};
    if (c_.pick(16) == 15) {
      out_ += kFaults[c_.pick(std::size(kFaults))];
      return;
    }
    static constexpr std::string_view kSigns[] = {"", "", "-"};
    static constexpr std::string_view kInts[] = {"0", "1", "42", "1234567890123456789012"};
    static constexpr std::string_view kFractions[] = {"", "", ".5", ".000"};
    static constexpr std::string_view kExponents[] = {"", "", "", "e5", "E-3", "e-0", "E12"};
    out_ += kSigns[c_.pick(std::size(kSigns))];
    out_ += kInts[c_.pick(std::size(kInts))];
    out_ += kFractions[c_.pick(std::size(kFractions))];
    out_ += kExponents[c_.pick(std::size(kExponents))];
  }

  void separator() {
    space();
    out_ += c_.pick(256) == 255 ? piece() : ",";
    space();
  }

  void space() {
    static constexpr std::string_view kSpaces[] = {"",     "",   "",   " ",     "\n",
                                                   "\r\n", "\t", "\r", "  \n\t"};
    out_ += c_.pick(256) == 255 ? piece() : kSpaces[c_.pick(std::size(kSpaces))];
  }

  // Something a strict reading refuses, or that the grammar reads otherwise.
  std::string_view piece() {
    static constexpr std::string_view kPieces[] = {
        "\f", "\v", "\xC2\xA0", "\xE2\x80\xA8", "\xEF\xBB\xBF", "// c\n", "/* c */", ",",
        ",,", "x",  "{}",       "\"s\"",        {"\0", 1},      "]",      "}",       ":"};
    return kPieces[c_.pick(std::size(kPieces))];
  }

  Choices& c_;
  std::string out_;
};

bool sameSpan(TextSpan a, TextSpan b) {
  return a.offset == b.offset && a.length == b.length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string generated;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] == 0xFF) {
    Choices choices(data + 1, size - 1);
    generated = Generator(choices).file();
    text = generated;
  }
  const auto fast = quorvel::references::findEntriesInStrictJson(text);
  if (quorvel::utils::utf8::isValid(text)) {
    const auto told =
        quorvel::references::findEntriesInStrictJson(text, quorvel::utils::utf8::Text::WellFormed);
    FUZZ_CHECK(told.has_value() == fast.has_value() && (!told || told->size() == fast->size()),
               "told the text is UTF-8, the pass takes or refuses it otherwise");
    for (std::size_t i = 0; told && fast && i < fast->size(); ++i) {
      FUZZ_CHECK(sameSpan((*told)[i].name, (*fast)[i].name) &&
                     sameSpan((*told)[i].value, (*fast)[i].value) &&
                     (*told)[i].nameStart == (*fast)[i].nameStart &&
                     (*told)[i].valueStart == (*fast)[i].valueStart,
                 "told the text is UTF-8, the pass finds other entries");
    }
  }
  if (!fast) return 0;
  const quorvel::references::ElementReferenceEntries tree =
      quorvel::references::findElementReferencesInTree(text);
  FUZZ_CHECK(fast->size() == tree.size(), "the pass finds another number of entries");
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const ElementReferenceEntry& a = (*fast)[i];
    const ElementReferenceEntry& b = tree[i];
    FUZZ_CHECK(sameSpan(a.elementType, b.elementType), "element type differs from the tree's");
    FUZZ_CHECK(sameSpan(a.name, b.name) && sameSpan(a.value, b.value),
               "name or value differs from the tree's");
    FUZZ_CHECK(a.nameStart == b.nameStart && a.valueStart == b.valueStart,
               "positions differ from the tree's");
  }
  return 0;
}
