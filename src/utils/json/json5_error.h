// @brief Why a text is not JSON5, and where; and the nesting bound the reader keeps.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel::utils::json {

struct Json5Error {
  std::string message;   // what is wrong, without the position
  std::uint32_t line;    // 1-based
  std::uint32_t column;  // 1-based, in code points
};

// Arrays and objects nest at most this deep; deeper text fails to parse, so that nothing
// built from a value (copies, conversions) can exhaust the stack.
inline constexpr std::uint32_t kMaxJson5Depth = 1000;

}  // namespace quorvel::utils::json
