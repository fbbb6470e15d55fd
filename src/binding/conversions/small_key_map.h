// @brief Values by key for the keys of one conversion. A result repeats a handful of keys
// many times: those are searched in place, and only a result with more keys pays for a hash
// table. The keys viewed must outlive the map.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace quorvel::binding {

template <typename Value>
class SmallKeyMap {
 public:
  [[nodiscard]] const Value* find(std::string_view key) const {
    for (std::size_t i = 0; i < inlineCount_; ++i) {
      if (inline_[i].first == key) return &inline_[i].second;
    }
    const auto found = more_.find(key);
    return found == more_.end() ? nullptr : &found->second;
  }

  // Enters a key that find() did not find.
  void add(std::string_view key, Value value) {
    if (inlineCount_ < kInline) {
      inline_[inlineCount_++] = {key, value};
    } else {
      more_.emplace(key, value);
    }
  }

 private:
  static constexpr std::size_t kInline = 8;
  std::array<std::pair<std::string_view, Value>, kInline> inline_{};
  std::size_t inlineCount_ = 0;
  std::unordered_map<std::string_view, Value> more_;
};

}  // namespace quorvel::binding
