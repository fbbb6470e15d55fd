// @brief The build targets of a module: one product per element of the module profile's
// "targets", its entry in that profile, and where its source and resource directories lie.
// Everything is computed from the profile and the module directory; nothing touches disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "utils/json/json_value.h"

namespace quorvel::product {

// The name of a "targets" element: its "name" when that is a string, else empty.
[[nodiscard]] std::string_view targetName(const utils::json::JsonValue& element);

// One name per "targets" element, in array order, none skipped; empty when the profile has
// no "targets" array.
[[nodiscard]] std::vector<std::string> targetNames(const utils::json::JsonValue& moduleProfile);

// The first "targets" element whose target name is `name`, or nullptr when none is.
[[nodiscard]] const utils::json::JsonValue* findTargetConfig(
    const utils::json::JsonValue& moduleProfile, std::string_view name);

// That element, viewed in `moduleProfile`; JSON null when there is none.
[[nodiscard]] utils::json::JsonValue currentTargetConfig(
    const utils::json::JsonValue& moduleProfile, std::string_view name);

// "main" for the product named exactly "default", the product's own name otherwise.
[[nodiscard]] std::string_view sourceSetName(std::string_view productName);

enum class DirectoryKind : unsigned char { Source, Resource };

struct ProductDirectories {
  std::vector<std::string> paths;
  // The single default directory, not cleaned: the target configures no non-empty list.
  bool isDefault = false;
};

// For a target config G (JSON null: no target, no directories): the configured list
// ("source"/"sourceRoots" or "resource"/"directories") when it is a non-empty array, each
// element joined to the module directory and cleaned, a non-string counting as empty text;
// otherwise the default <module>/src/<source set>[/resources], not cleaned.
[[nodiscard]] ProductDirectories directoriesOf(const utils::json::JsonValue& config,
                                               std::string_view moduleDirectory,
                                               std::string_view productName, DirectoryKind kind);

// The paths of directoriesOf for the product's current target config.
[[nodiscard]] std::vector<std::string> sourceDirectories(
    const utils::json::JsonValue& moduleProfile, std::string_view moduleDirectory,
    std::string_view productName);
[[nodiscard]] std::vector<std::string> resourceDirectories(
    const utils::json::JsonValue& moduleProfile, std::string_view moduleDirectory,
    std::string_view productName);

}  // namespace quorvel::product
