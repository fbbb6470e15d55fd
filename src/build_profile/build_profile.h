// @brief The "build-profile.json5" of a project or module directory: where it is, how it is
// read, and the tests that make a parsed file a project profile or a module profile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "utils/fs/file_system.h"
#include "utils/json/json_document.h"

namespace quorvel::build_profile {

enum class ProfileKind : std::uint8_t { Project, Module };

// A profile's whole text, shared with the parsed value, which views its strings there.
using ProfileText = std::shared_ptr<const utils::fs::FileText>;

// A profile as read: the whole text, and that text parsed; both from one read.
struct BuildProfile {
  ProfileText text;
  utils::json::JsonDocument parsed;
};

// `directory` joined with "build-profile.json5".
[[nodiscard]] std::string buildProfilePath(std::string_view directory);

// Project: an object with an object "app" and an array "modules". Module: an object with an
// array "targets". Nothing else is looked at.
[[nodiscard]] bool isProfileOfKind(const utils::json::JsonValue& value, ProfileKind kind);

// The file at `path` when it is readable UTF-8, parses as JSON5 and passes the test of
// `kind`; nothing otherwise, for whatever reason.
[[nodiscard]] std::optional<BuildProfile> loadBuildProfile(const std::string& path,
                                                           ProfileKind kind);

// Reads the profile of `directory` again and, only when it is a valid profile of `kind`,
// replaces `text` and `parsed` together; otherwise leaves both as they were.
void reloadBuildProfile(std::string_view directory, ProfileKind kind, ProfileText& text,
                        utils::json::JsonDocument& parsed);

}  // namespace quorvel::build_profile
