// @brief The region table: the officially assigned ISO 3166-1 alpha-2 codes, upper case.
#pragma once

#include <string_view>

namespace quorvel::utils::qualifier {

// Whether `text` is an entry of the table, byte for byte ("CN" is, "cn" is not).
[[nodiscard]] bool regionTableContains(std::string_view text) noexcept;

}  // namespace quorvel::utils::qualifier
