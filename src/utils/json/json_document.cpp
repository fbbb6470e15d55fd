/*
 * Builds documents in memory from parts. Each builder fills a fresh JsonStorage, then hands it
 * over with the value that points into it. Nested documents are copied all the way down, so the
 * result doesn't depend on its parts' storage.
 */
#include "utils/json/json_document.h"

#include <algorithm>

namespace quorvel::utils::json {

JsonDocument JsonDocument::string(std::string_view text) {
  auto storage = std::make_shared<JsonStorage>(text.size());
  const JsonValue value = storage->string(text);
  return {std::move(storage), value};
}

JsonDocument JsonDocument::array(const std::vector<JsonDocument>& elements) {
  auto storage = std::make_shared<JsonStorage>();
  std::vector<JsonValue> copies;
  copies.reserve(elements.size());
  for (const JsonDocument& element : elements) copies.push_back(storage->copyOf(element));
  const JsonValue value = storage->array(copies);
  return {std::move(storage), value};
}

JsonDocument JsonDocument::object(std::vector<std::pair<std::string, JsonDocument>> members) {
  // Stable, so that of equal keys the last one written comes last and wins.
  std::stable_sort(members.begin(), members.end(),
                   [](const auto& a, const auto& b) { return keyBefore(a.first, b.first); });
  auto storage = std::make_shared<JsonStorage>();
  std::vector<JsonMember> copies;
  copies.reserve(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    // After the sort equal keys are neighbours, so a member is dropped when the next has its key:
    // of a=1, a=2, b=3 the result keeps a=2 and b=3.
    if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
    copies.push_back({storage->key(members[i].first), storage->copyOf(members[i].second)});
  }
  const JsonValue value = storage->object(copies);
  return {std::move(storage), value};
}

}  // namespace quorvel::utils::json
