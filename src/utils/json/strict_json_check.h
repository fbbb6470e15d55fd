// @brief A one-pass look at a text that says whether the JSON5 reader surely reads it: strict
// JSON (RFC 8259) within the reader's bounds, optionally after one byte-order mark (which the
// reader skips as white space). In doubt it says no, and only the reader itself can tell.
// The same pass notes what a caller converting positions wants to know of the text.
#pragma once

#include <string_view>

#include "utils/utf8.h"

namespace quorvel::utils::json {

struct StrictJsonFacts {
  // parseJson5 succeeds on the text: it is one strict JSON value nesting no deeper than the
  // reader's bound, whose integers surely fit 64 bits and whose other numbers are surely finite
  // as doubles. False says nothing either way.
  bool readerTakes = false;
  // The text holds a byte from 0xF0 up: in well-formed UTF-8, a character beyond the Basic
  // Multilingual Plane, which is two units in UTF-16.
  bool beyondBmp = false;
  // The text holds a carriage return.
  bool carriageReturn = false;
};

[[nodiscard]] StrictJsonFacts strictJsonFacts(std::string_view text,
                                              utf8::Text utf8 = utf8::Text::Unchecked) noexcept;

}  // namespace quorvel::utils::json
