// @brief The URL Standard's host parser and serializer: domains (through domain-to-ASCII),
// IPv4 and IPv6 addresses, opaque hosts and the empty host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::utils::uri {

enum class HostKind : std::uint8_t {
  None,    // the URL has no host
  Empty,   // the empty host
  Domain,  // an ASCII domain
  Opaque,  // the host of a URL whose scheme is not special
  IPv4,
  IPv6,
};

// Parses `input` (UTF-8, tabs and newlines already removed) as the host of a URL, opaque when
// the scheme is not special, and appends its serialization to `out`. Gives the kind of host,
// or nothing on failure (then `out` is as it was).
[[nodiscard]] std::optional<HostKind> parseHost(std::string_view input, bool isOpaque,
                                                std::string& out);

}  // namespace quorvel::utils::uri
