#include "utils/json/json5_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "utils/json/json5_parser.h"

namespace quorvel::utils::json {

namespace {

// Builds the tree: values and keys wait on shared stacks until their container closes.
class TreeSink {
 public:
  TreeSink() {
    // Enough for a typical build profile without regrowing.
    values_.reserve(64);
    keys_.reserve(32);
  }

  void null() { values_.push_back(JsonValue::null()); }
  void boolean(bool b) { values_.push_back(JsonValue::boolean(b)); }
  void signedInteger(std::int64_t n) { values_.push_back(JsonValue::signedInteger(n)); }
  void number(double d) { values_.push_back(JsonValue::number(d)); }
  std::string& beginString() {
    text_.clear();
    return text_;
  }
  void endString() { values_.push_back(JsonValue::string(std::move(text_))); }
  std::string& beginKey() { return keys_.emplace_back(); }
  void endKey() {}
  void openArray() { frames_.push_back({values_.size(), keys_.size()}); }
  void openObject() { frames_.push_back({values_.size(), keys_.size()}); }

  void closeArray() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    const auto first = values_.begin() + static_cast<std::ptrdiff_t>(frame.firstValue);
    JsonValue container = JsonValue::array(
        JsonArray(std::make_move_iterator(first), std::make_move_iterator(values_.end())));
    values_.erase(first, values_.end());
    values_.push_back(std::move(container));
  }

  void closeObject() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    const std::size_t count = values_.size() - frame.firstValue;
    std::string* const keys = keys_.data() + frame.firstKey;
    JsonValue* const values = values_.data() + frame.firstValue;
    // Sorts the members' places, not the members, so that each member then moves once, in
    // key order. Stable, so that of equal keys the last one written comes last and wins.
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), std::uint32_t{0});
    const auto byKey = [keys](std::uint32_t a, std::uint32_t b) {
      return keyBefore(keys[a], keys[b]);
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
    std::vector<JsonMember> members;
    members.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t at = order_[i];
      if (i + 1 < count && keys[order_[i + 1]] == keys[at]) continue;
      members.emplace_back(std::move(keys[at]), std::move(values[at]));
    }
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(frame.firstKey), keys_.end());
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(frame.firstValue), values_.end());
    values_.push_back(JsonValue::object(std::move(members)));
  }

  JsonValue take() { return std::move(values_.back()); }

 private:
  // Where an open container's elements (and, for an object, its keys) start on the stacks.
  struct Frame {
    std::size_t firstValue;
    std::size_t firstKey;
  };

  std::vector<JsonValue> values_;
  std::vector<std::string> keys_;
  std::vector<Frame> frames_;
  std::vector<std::uint32_t> order_;  // room for closeObject's sorting
  std::string text_;
};

}  // namespace

Expected<JsonValue, Json5Error> parseJson5(std::string_view text) {
  TreeSink sink;
  if (auto error = parseJson5Into(text, sink)) return unexpected(std::move(*error));
  return sink.take();
}

}  // namespace quorvel::utils::json
