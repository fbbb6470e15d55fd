#include "utils/json/json_value.h"

#include <algorithm>

namespace quorvel::utils::json {

JsonValue JsonValue::object(std::vector<JsonMember> members) {
  const auto byKey = [](const JsonMember& a, const JsonMember& b) {
    return keyBefore(a.first, b.first);
  };
  // The reader hands its members sorted and unique already: that costs one look each.
  if (std::adjacent_find(members.begin(), members.end(),
                         [&](const JsonMember& a, const JsonMember& b) { return !byKey(a, b); }) ==
      members.end()) {
    return JsonValue(std::in_place_index<7>, std::move(members));
  }
  // Stable, so that among equal keys the last one written stays last and wins. Most objects
  // are small: sort those in place, which allocates nothing.
  if (members.size() <= 16) {
    for (std::size_t i = 1; i < members.size(); ++i) {
      if (!byKey(members[i], members[i - 1])) continue;
      JsonMember moving = std::move(members[i]);
      std::size_t j = i;
      for (; j > 0 && byKey(moving, members[j - 1]); --j) members[j] = std::move(members[j - 1]);
      members[j] = std::move(moving);
    }
  } else {
    std::stable_sort(members.begin(), members.end(), byKey);
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (kept > 0 && members[kept - 1].first == members[i].first) {
      members[kept - 1].second = std::move(members[i].second);
    } else {
      if (kept != i) members[kept] = std::move(members[i]);
      ++kept;
    }
  }
  members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
  return JsonValue(std::in_place_index<7>, std::move(members));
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
