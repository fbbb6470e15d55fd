// @brief Full Unicode case mappings of UTF-8 text, which may change its length ("ß" upper-cases
// to "SS", U+0130 lower-cases to two code points). Ill-formed sequences read as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::utils::unicode {

// Context-dependent mappings apply as in the root locale (a final capital sigma becomes ς).
[[nodiscard]] std::string toLowerCase(std::string_view text);
[[nodiscard]] std::string toUpperCase(std::string_view text);

// The first code point upper-cased (possibly into several), the rest lower-cased on its own.
[[nodiscard]] std::string capitalize(std::string_view text);

}  // namespace quorvel::utils::unicode
