#include "utils/json/json5_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "utils/json/json5_parser.h"

namespace quorvel::utils::json {

namespace {

// Whether `a` and `b` hold the same bytes; texts of up to 16 bytes, as keys mostly are, are
// compared in place.
inline bool sameText(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const auto word = [](const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  const auto half = [](const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  if (n >= 8 && n <= 16) {
    return word(a.data()) == word(b.data()) && word(a.data() + n - 8) == word(b.data() + n - 8);
  }
  if (n >= 4 && n < 8) {
    return half(a.data()) == half(b.data()) && half(a.data() + n - 4) == half(b.data() + n - 4);
  }
  return a == b;
}

// Builds the tree: values and keys wait on shared stacks until their container closes,
// which then copies them into the storage in one block.
class TreeSink {
 public:
  // With an `owner` of `text`, strings that stand in the text as they read are viewed there.
  TreeSink(std::string_view text, std::shared_ptr<const void> owner)
      // A document takes about twice its text (less when it views its strings there); the
      // first chunk is sized to hold most.
      : storage_(
            std::make_shared<JsonStorage>((owner ? 3 * text.size() / 2 : 2 * text.size()) + 64)) {
    if (owner) {
      viewed_ = text;
      storage_->keep(std::move(owner));
    }
    // Enough for a typical build profile without regrowing.
    values_.reserve(64);
    keys_.reserve(32);
  }

  void null() { values_.emplace_back(); }
  void boolean(bool b) { values_.push_back(JsonStorage::boolean(b)); }
  void signedInteger(std::int64_t n) { values_.push_back(JsonStorage::signedInteger(n)); }
  void number(double d) { values_.push_back(JsonStorage::number(d)); }
  void string(std::string_view value) {
    // A view into the text starts within it (a string with escapes is in the parser's room).
    const bool inText =
        value.data() >= viewed_.data() && value.data() < viewed_.data() + viewed_.size();
    values_.push_back(inText ? storage_->stringViewing(value) : storage_->string(value));
  }
  void key(std::string_view name) { keys_.push_back(kept(name)); }
  void openArray() { frames_.push_back({values_.size(), keys_.size()}); }
  void openObject() { frames_.push_back({values_.size(), keys_.size()}); }

  void closeArray() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    const std::span<const JsonValue> elements =
        std::span<const JsonValue>(values_).subspan(frame.firstValue);
    tally(elements);
    const JsonValue array = storage_->array(elements);
    values_.resize(frame.firstValue);
    values_.push_back(array);
  }

  void closeObject() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    const std::size_t count = values_.size() - frame.firstValue;
    const JsonKey* const keys = keys_.data() + frame.firstKey;
    const JsonValue* const values = values_.data() + frame.firstValue;
    tally(std::span<const JsonValue>(values, count));
    bool sorted = true;
    for (std::size_t i = 1; i < count && sorted; ++i) {
      sorted = keyBefore(keys[i - 1].text(), keys[i].text());
    }
    // The members are written straight into the storage, unless they must be sorted.
    JsonValue object;
    if (sorted) {
      JsonMember* const members = storage_->members(count);
      for (std::size_t i = 0; i < count; ++i) members[i] = {keys[i], values[i]};
      object = JsonStorage::objectOf(members, count);
    } else if (count == lastUnsorted_.size() &&
               std::equal(keys, keys + count, lastUnsorted_.begin(),
                          [](JsonKey a, JsonKey b) { return a.sameCopy(b); })) {
      const std::size_t picked = lastPicked_.size();
      JsonMember* const members = storage_->members(picked);
      for (std::size_t i = 0; i < picked; ++i) {
        members[i] = {keys[lastPicked_[i]], values[lastPicked_[i]]};
      }
      object = JsonStorage::objectOf(members, picked);
    } else {
      members_.clear();
      // Sorts the members' places. Stable, so that of equal keys the last one written comes
      // last and wins.
      order_.resize(count);
      std::iota(order_.begin(), order_.end(), std::uint32_t{0});
      const auto byKey = [keys](std::uint32_t a, std::uint32_t b) {
        return keyBefore(keys[a].text(), keys[b].text());
      };
      if (count <= 16) {
        for (std::size_t i = 1; i < count; ++i) {
          const std::uint32_t moving = order_[i];
          std::size_t j = i;
          for (; j > 0 && byKey(moving, order_[j - 1]); --j) order_[j] = order_[j - 1];
          order_[j] = moving;
        }
      } else {
        std::stable_sort(order_.begin(), order_.end(), byKey);
      }
      lastPicked_.clear();
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t at = order_[i];
        if (i + 1 < count && keys[order_[i + 1]].text() == keys[at].text()) continue;
        lastPicked_.push_back(at);
        members_.push_back({keys[at], values[at]});
      }
      lastUnsorted_.assign(keys, keys + count);
      object = storage_->object(members_);
    }
    keys_.resize(frame.firstKey);
    values_.resize(frame.firstValue);
    values_.push_back(object);
  }

  JsonDocument take() {
    tally(std::span<const JsonValue>(values_).last(1));
    const JsonCensus census = storage_->census();
    return {std::move(storage_), values_.back(), census};
  }

 private:
  // Counts `values` in the census as their container closes, off the parser's hot path, where
  // they lie in memory just written.
  void tally(std::span<const JsonValue> values) noexcept {
    JsonCensus& census = storage_->census();
    for (const JsonValue& value : values) {
      switch (value.kind()) {
        case JsonValue::Kind::Null:
        case JsonValue::Kind::Boolean:
          ++census.scalars;
          break;
        case JsonValue::Kind::Unsigned:
        case JsonValue::Kind::Signed:
        case JsonValue::Kind::Double:
          ++census.numbers;
          break;
        case JsonValue::Kind::String:
          ++census.strings;
          census.stringBytes += value.asString().size();
          break;
        case JsonValue::Kind::Array:
        case JsonValue::Kind::Object:
          ++census.containers;
          break;
      }
    }
  }

  // Where an open container's elements (and, for an object, its keys) start on the stacks.
  struct Frame {
    std::size_t firstValue;
    std::size_t firstKey;
  };

  // The copy of `name` in the storage. Keys repeat from object to object: the storage holds
  // one copy of each recent one, found by its length and ends.
  JsonKey kept(std::string_view name) {
    if (name.empty()) return {};
    const std::size_t slot = (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 +
                              static_cast<unsigned char>(name.back())) %
                             recentKeys_.size();
    JsonKey& recent = recentKeys_[slot];
    if (!sameText(recent.text(), name)) recent = storage_->key(name);
    return recent;
  }

  std::shared_ptr<JsonStorage> storage_;
  std::string_view viewed_;  // the text that strings may view, when its owner is kept
  std::array<JsonKey, 64> recentKeys_{};
  std::vector<JsonValue> values_;
  std::vector<JsonKey> keys_;
  std::vector<Frame> frames_;
  std::vector<JsonMember> members_;   // room for closeObject
  std::vector<std::uint32_t> order_;  // room for closeObject's sorting
  // Objects of one shape come again and again, with their keys out of order in the same way:
  // the keys of the last object that needed sorting, and the places it took its members from.
  std::vector<JsonKey> lastUnsorted_;
  std::vector<std::uint32_t> lastPicked_;
};

}  // namespace

Expected<JsonDocument, Json5Error> parseJson5(std::string_view text) {
  return parseJson5(text, nullptr);
}

Expected<JsonDocument, Json5Error> parseJson5(std::string_view text,
                                              std::shared_ptr<const void> owner) {
  TreeSink sink(text, std::move(owner));
  if (auto error = parseJson5Into(text, sink)) return unexpected(std::move(*error));
  return sink.take();
}

}  // namespace quorvel::utils::json
