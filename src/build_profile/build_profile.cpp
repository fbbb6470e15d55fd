/*
 * Finds, reads and checks build profiles. Loading reads the text once, parses it as JSON5 and
 * tests its shape; reloading takes the same path and touches the caller's pair only after full
 * success. The text sits behind a shared pointer, so moving the pair leaves the characters that
 * the parsed strings view in place.
 */
#include "build_profile/build_profile.h"

#include "utils/fs/file_system.h"
#include "utils/json/json5_reader.h"
#include "utils/uri/path.h"

namespace quorvel::build_profile {

using utils::json::JsonValue;

std::string buildProfilePath(std::string_view directory) {
  return utils::uri::joinPath(directory, "build-profile.json5");
}

bool isProfileOfKind(const JsonValue& value, ProfileKind kind) {
  if (!value.isObject()) return false;
  if (kind == ProfileKind::Module) {
    const JsonValue* targets = value.find("targets");
    return targets != nullptr && targets->isArray();
  }
  // For example, {"app": {}, "modules": []} passes, while {"app": {}} alone fails for want of the
  // array.
  const JsonValue* app = value.find("app");
  const JsonValue* modules = value.find("modules");
  return app != nullptr && app->isObject() && modules != nullptr && modules->isArray();
}

std::optional<BuildProfile> loadBuildProfile(const std::string& path, ProfileKind kind) {
  // The JSON5 reader fails on any byte that is not UTF-8, wherever it stands.
  auto text = std::make_shared<const utils::fs::FileText>(
      utils::fs::readTextFile(path, utils::fs::Utf8Check::ByCaller));
  auto parsed = utils::json::parseJson5(*text, text);
  if (!parsed || !isProfileOfKind(parsed.value(), kind)) return std::nullopt;
  return BuildProfile{std::move(text), std::move(parsed).value()};
}

void reloadBuildProfile(std::string_view directory, ProfileKind kind, ProfileText& text,
                        utils::json::JsonDocument& parsed) {
  std::optional<BuildProfile> profile = loadBuildProfile(buildProfilePath(directory), kind);
  if (!profile) return;
  text = std::move(profile->text);
  parsed = std::move(profile->parsed);
}

}  // namespace quorvel::build_profile
