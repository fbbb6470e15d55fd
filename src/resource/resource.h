// @brief A resource root of a product: a directory that holds its resource directories
// (base, rawfile and the qualifier directories).
#pragma once

#include <optional>
#include <string_view>

#include "product/product.h"
#include "utils/json/json_value.h"
#include "utils/uri/uri.h"

namespace quorvel::resource {

struct Resource {
  utils::uri::Uri uri;

  // `path` is read as Uri::file reads it, neither cleaned nor made absolute. Nothing when
  // its file-system path (links followed) is not an existing directory.
  [[nodiscard]] static std::optional<Resource> fromPath(std::string_view path);
};

// The roots a product's target config names: each configured path is to be tried with
// fromPath; the default root (isDefault) is a root as it stands, whether or not it exists.
// A null config gives no paths.
[[nodiscard]] product::ProductDirectories resourceRootCandidates(
    const utils::json::JsonValue& config, std::string_view moduleDirectory,
    std::string_view productName);

}  // namespace quorvel::resource
