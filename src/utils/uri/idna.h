// @brief Unicode ToASCII (UTS #46) as the URL Standard's domain parser runs it.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::utils::uri {

// Appends the ASCII form of the UTF-8 `domain` to `out`: nontransitional mapping, NFC, the
// validity criteria with CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off and
// CheckBidi and CheckJoiners on, labels that begin with "xn--" decoded and checked like the
// others, and Punycode for every label that is not ASCII. Ill-formed UTF-8 reads as U+FFFD,
// which is disallowed. Returns false (leaving `out` as it was) when ToASCII records an error.
[[nodiscard]] bool domainToAsciiUts46(std::string_view domain, std::string& out);

}  // namespace quorvel::utils::uri
