// @brief A JSON value together with the storage it lives in. Copies share that storage,
// which never changes once the document is made, so a copy costs a reference count and
// may cross threads. Views taken from a document stay valid while any copy of it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/json/json_storage.h"
#include "utils/json/json_value.h"

namespace quorvel::utils::json {

class JsonDocument : public JsonValue {
 public:
  // Null.
  JsonDocument() = default;
  // `value`, which lives in `storage` (or holds none).
  JsonDocument(std::shared_ptr<const JsonStorage> storage, JsonValue value) noexcept
      : JsonValue(value), storage_(std::move(storage)) {}
  // The same, read from a text that held what `census` counts.
  JsonDocument(std::shared_ptr<const JsonStorage> storage, JsonValue value,
               const JsonCensus& census) noexcept
      : JsonValue(value), storage_(std::move(storage)), census_(census), counted_(true) {}

  [[nodiscard]] static JsonDocument null() { return {}; }
  [[nodiscard]] static JsonDocument boolean(bool b) { return {nullptr, JsonStorage::boolean(b)}; }
  [[nodiscard]] static JsonDocument unsignedInteger(std::uint64_t n) {
    return {nullptr, JsonStorage::unsignedInteger(n)};
  }
  [[nodiscard]] static JsonDocument signedInteger(std::int64_t n) {
    return {nullptr, JsonStorage::signedInteger(n)};
  }
  [[nodiscard]] static JsonDocument number(double d) { return {nullptr, JsonStorage::number(d)}; }
  [[nodiscard]] static JsonDocument string(std::string_view text);
  [[nodiscard]] static JsonDocument array(const std::vector<JsonDocument>& elements);
  // Members in any order; a key that occurs again replaces the earlier member.
  [[nodiscard]] static JsonDocument object(
      std::vector<std::pair<std::string, JsonDocument>> members);

  // The census of the text the document was read from; nullptr for one made otherwise.
  [[nodiscard]] const JsonCensus* census() const noexcept { return counted_ ? &census_ : nullptr; }

 private:
  std::shared_ptr<const JsonStorage> storage_;
  JsonCensus census_;
  bool counted_ = false;
};

}  // namespace quorvel::utils::json
