// @brief The MCC table: the 234 mobile country codes, between 202 and 750.
#pragma once

#include <cstdint>

namespace quorvel::utils::qualifier {

[[nodiscard]] bool mccTableContains(std::uint32_t mcc) noexcept;

}  // namespace quorvel::utils::qualifier
