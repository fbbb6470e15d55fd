// @brief The language table: the two-letter codes of ISO 639-1 except "bh", stored capitalised.
#pragma once

#include <string_view>

namespace quorvel::utils::qualifier {

// Whether `capitalised` ("Zh", "En") is an entry of the table; the comparison is exact, so
// "zh" and "ZH" are not.
[[nodiscard]] bool languageTableContains(std::string_view capitalised) noexcept;

}  // namespace quorvel::utils::qualifier
