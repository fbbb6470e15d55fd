// @brief The MNC table: for each mobile country code, the mobile network codes allowed
// under it. A country code outside the table allows none.
#pragma once

#include <cstdint>

namespace quorvel::utils::qualifier {

// Note the order: country code first, unlike isMnc.
[[nodiscard]] bool mncTableAllows(std::uint32_t mcc, std::uint32_t mnc) noexcept;

}  // namespace quorvel::utils::qualifier
