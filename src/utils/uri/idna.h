// @brief Unicode ToASCII (UTS #46) as the URL Standard's domain parser runs it for a
// non-ASCII domain, through the system ICU.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::utils::uri {

// Appends the ASCII form of the UTF-8 `domain` to `out`, with CheckHyphens, UseSTD3ASCIIRules
// and VerifyDnsLength off, CheckBidi and CheckJoiners on, and nontransitional processing.
// Returns false (leaving `out` as it was) when ToASCII records an error.
[[nodiscard]] bool domainToAsciiUts46(std::string_view domain, std::string& out);

}  // namespace quorvel::utils::uri
