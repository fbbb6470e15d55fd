#include "utils/json/json_value.h"

#include <algorithm>

namespace quorvel::utils::json {

JsonValue JsonValue::object(std::vector<JsonMember> members) {
  // Stable, so that among equal keys the last one written stays last and wins.
  std::stable_sort(members.begin(), members.end(),
                   [](const JsonMember& a, const JsonMember& b) { return a.first < b.first; });
  JsonObject unique;
  unique.reserve(members.size());
  for (auto& member : members) {
    if (!unique.empty() && unique.back().first == member.first) {
      unique.back().second = std::move(member.second);
    } else {
      unique.push_back(std::move(member));
    }
  }
  return JsonValue(Storage(std::in_place_index<7>, std::move(unique)));
}

const JsonValue* JsonValue::find(std::string_view key) const {
  if (!isObject()) return nullptr;
  const JsonObject& members = asObject();
  auto it = std::lower_bound(members.begin(), members.end(), key,
                             [](const JsonMember& m, std::string_view k) { return m.first < k; });
  if (it == members.end() || it->first != key) return nullptr;
  return &it->second;
}

std::string_view JsonValue::text() const {
  if (!isString()) return {};
  return asString();
}

}  // namespace quorvel::utils::json
