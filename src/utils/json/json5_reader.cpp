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
#include <type_traits>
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
  if (n < 4) {
    // The first, middle and last bytes are all of them.
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
  }
  return a == b;
}

// A stack of trivially copyable entries that grows like a vector but is cut back and pushed
// to without the vector's checks for construction and shrinking, which the parser's
// every value would pay.
template <typename T>
class Stack {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  explicit Stack(std::size_t capacity) { reserve(capacity); }

  void push(const T& entry) {
    if (top_ == end_) [[unlikely]] {
      reserve(2 * capacity());
    }
    *top_++ = entry;
  }
  void pop() noexcept { --top_; }
  [[nodiscard]] T& back() noexcept { return top_[-1]; }
  [[nodiscard]] T* data() noexcept { return first_; }
  [[nodiscard]] std::size_t size() const noexcept {
    return static_cast<std::size_t>(top_ - first_);
  }
  // Drops the entries from `size` on.
  void cut(std::size_t size) noexcept { top_ = first_ + size; }

 private:
  [[nodiscard]] std::size_t capacity() const noexcept {
    return static_cast<std::size_t>(end_ - first_);
  }
  // Raw bytes, so that the room is not filled with default entries only to be written over.
  [[gnu::noinline]] void reserve(std::size_t capacity) {
    auto room = std::make_unique_for_overwrite<std::byte[]>(capacity * sizeof(T));
    const std::size_t size = this->size();
    if (size != 0) std::memcpy(room.get(), first_, size * sizeof(T));
    room_ = std::move(room);
    first_ = reinterpret_cast<T*>(room_.get());
    top_ = first_ + size;
    end_ = first_ + capacity;
  }

  std::unique_ptr<std::byte[]> room_;
  T* first_ = nullptr;
  T* top_ = nullptr;
  T* end_ = nullptr;
};

// Whether key `a` sorts before key `b`, as keyBefore has it. Neighbouring keys mostly differ in
// their first byte, which is read without the lengths in front: an empty key's is the 0 that
// ends its room, and a tie on it goes to the whole texts.
inline bool sortsBefore(JsonKey a, JsonKey b) noexcept {
  const auto first = static_cast<unsigned char>(*a.text().data());
  const auto second = static_cast<unsigned char>(*b.text().data());
  if (first != second) return first < second;
  return keyBefore(a.text(), b.text());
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
  }

  // Each value is counted in the census as it comes: one add to memory the sink holds.
  void null() {
    ++census_.scalars;
    values_.push(JsonValue());
  }
  void boolean(bool b) {
    ++census_.scalars;
    values_.push(JsonStorage::boolean(b));
  }
  void signedInteger(std::int64_t n) {
    ++census_.numbers;
    values_.push(JsonStorage::signedInteger(n));
  }
  void number(double d) {
    ++census_.numbers;
    values_.push(JsonStorage::number(d));
  }
  void string(std::string_view value) {
    ++census_.strings;
    census_.stringBytes += value.size();
    // A view into the text starts within it (a string with escapes is in the parser's room).
    const bool inText =
        value.data() >= viewed_.data() && value.data() < viewed_.data() + viewed_.size();
    values_.push(inText ? storage_->stringViewing(value) : storage_->string(value));
  }
  void key(std::string_view name) { keys_.push(kept(name)); }
  void openArray() { frames_.push({values_.size(), keys_.size()}); }
  void openObject() { frames_.push({values_.size(), keys_.size()}); }

  void closeArray() {
    const Frame frame = frames_.back();
    frames_.pop();
    const std::span<const JsonValue> elements(values_.data() + frame.firstValue,
                                              values_.size() - frame.firstValue);
    ++census_.containers;
    const JsonValue array = storage_->array(elements);
    values_.cut(frame.firstValue);
    values_.push(array);
  }

  void closeObject() {
    const Frame frame = frames_.back();
    frames_.pop();
    const std::size_t count = values_.size() - frame.firstValue;
    const JsonKey* const keys = keys_.data() + frame.firstKey;
    const JsonValue* const values = values_.data() + frame.firstValue;
    ++census_.containers;
    bool sorted = true;
    for (std::size_t i = 1; i < count && sorted; ++i) sorted = sortsBefore(keys[i - 1], keys[i]);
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
        return sortsBefore(keys[a], keys[b]);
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
    keys_.cut(frame.firstKey);
    values_.cut(frame.firstValue);
    values_.push(object);
  }

  JsonDocument take() {
    storage_->census() = census_;
    return {std::move(storage_), values_.back(), census_};
  }

 private:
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
  JsonCensus census_;
  std::array<JsonKey, 64> recentKeys_{};
  // Enough for a typical build profile without regrowing.
  Stack<JsonValue> values_{64};
  Stack<JsonKey> keys_{32};
  Stack<Frame> frames_{16};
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
