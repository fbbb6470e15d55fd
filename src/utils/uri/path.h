// @brief Lexical path helpers over '/'-separated byte strings. None touches the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::utils::uri {

// An absolute `name` replaces `base`; otherwise `base`, one '/' unless `base` is empty or
// already ends with '/', then `name`.
[[nodiscard]] std::string joinPath(std::string_view base, std::string_view name);

// Removes "." and resolves ".." against names; an empty result is ".".
[[nodiscard]] std::string cleanPath(std::string_view path);

// The lexical parent; nothing when there are no components or the last one is the root.
[[nodiscard]] std::optional<std::string> parentPath(std::string_view path);

// Whether two paths have equal component sequences (names compared byte for byte).
[[nodiscard]] bool componentEqual(std::string_view a, std::string_view b);

}  // namespace quorvel::utils::uri
