#include "utils/json/json5_reader.h"

#include <cstddef>
#include <iterator>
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
    std::vector<JsonMember> members;
    members.reserve(values_.size() - frame.firstValue);
    for (std::size_t k = frame.firstKey, v = frame.firstValue; v < values_.size(); ++k, ++v) {
      members.emplace_back(std::move(keys_[k]), std::move(values_[v]));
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
  std::string text_;
};

}  // namespace

Expected<JsonValue, Json5Error> parseJson5(std::string_view text) {
  TreeSink sink;
  if (auto error = parseJson5Into(text, sink)) return unexpected(std::move(*error));
  return sink.take();
}

}  // namespace quorvel::utils::json
