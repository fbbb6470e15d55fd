// @brief A JSON5 reader producing a JsonDocument. The text holds exactly one value with only
// white space and comments around it; the last of duplicate keys wins; decimal integers
// are signed 64-bit, hexadecimal ones at most 0xFFFFFFFF; NaN and the infinities read as null.
#pragma once

#include <memory>
#include <string_view>

#include "utils/expected.h"
#include "utils/json/json5_error.h"
#include "utils/json/json_document.h"

namespace quorvel::utils::json {

[[nodiscard]] Expected<JsonDocument, Json5Error> parseJson5(std::string_view text);
// The same, where the document views `text` for the strings written there without escapes
// instead of copying them: `owner` holds the text, and the document keeps it, unchanged.
[[nodiscard]] Expected<JsonDocument, Json5Error> parseJson5(std::string_view text,
                                                            std::shared_ptr<const void> owner);

}  // namespace quorvel::utils::json
