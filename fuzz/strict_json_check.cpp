// The check that lets the command-line tool skip the JSON5 reader, against the reader: whenever
// the check takes a text, the reader must read it; what it says of wide characters and carriage
// returns must hold of the bytes, wherever the check stopped; told that a text is UTF-8, when
// it is, it must say what it says untold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "check.h"
#include "utils/json/json5_reader.h"
#include "utils/json/strict_json_check.h"
#include "utils/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const quorvel::utils::json::StrictJsonFacts facts = quorvel::utils::json::strictJsonFacts(text);
  if (facts.readerTakes) {
    FUZZ_CHECK(quorvel::utils::json::parseJson5(text).hasValue(),
               "the check takes a text the reader refuses");
  }
  if (quorvel::utils::utf8::isValid(text)) {
    const quorvel::utils::json::StrictJsonFacts known =
        quorvel::utils::json::strictJsonFacts(text, quorvel::utils::utf8::Text::WellFormed);
    FUZZ_CHECK(known.readerTakes == facts.readerTakes && known.beyondBmp == facts.beyondBmp &&
                   known.carriageReturn == facts.carriageReturn,
               "told the text is UTF-8, the check says otherwise");
  }
  bool wide = false;
  for (std::size_t i = 0; i < size && !wide; ++i) wide = data[i] >= 0xF0;
  FUZZ_CHECK(facts.beyondBmp == wide, "the check is wrong about bytes from 0xF0 up");
  FUZZ_CHECK(facts.carriageReturn == (size > 0 && std::memchr(data, '\r', size) != nullptr),
             "the check is wrong about carriage returns");
  return 0;
}
