// @brief A JSON5 reader producing JsonValue. The text holds exactly one value with only
// white space and comments around it; the last of duplicate keys wins; decimal integers
// are signed 64-bit, hexadecimal ones at most 0xFFFFFFFF; NaN and the infinities read as null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "utils/expected.h"
#include "utils/json/json_value.h"

namespace quorvel::utils::json {

struct Json5Error {
  std::string message;   // what is wrong, without the position
  std::uint32_t line;    // 1-based
  std::uint32_t column;  // 1-based, in code points
};

// Arrays and objects nest at most this deep; deeper text fails to parse, so that nothing
// built from a value (copies, conversions) can exhaust the stack.
inline constexpr std::uint32_t kMaxJson5Depth = 1000;

[[nodiscard]] Expected<JsonValue, Json5Error> parseJson5(std::string_view text);

}  // namespace quorvel::utils::json
