// @brief The flat form in which a JSON value crosses to JavaScript, and its two writers: one
// walks a JsonValue, the other reads JSON5 text straight into the tape, for callers that keep
// no tree. For the same text both write the same tape.
//
// The tape, in 32-bit integers: the key table, the table of new shapes, then the value.
//   key table:   count, then per key its pool (0 ASCII, 1 other) and start and end offsets
//   shape table: count, then per shape its member count and the key index of each member
//   value:       0 null | 1 false | 2 true | 3 number (the next double) |
//                4 start end (ASCII pool) | 5 start end (other pool) |
//                6 length, elements | 7 shape, then the value of each member
// Members come in ascending byte order of their keys, each key once. Offsets count UTF-16
// code units, so that the decoder slices the pools directly. The texts of values come first
// in the pools, in the order the value holds them, then the keys of the key table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "utils/expected.h"
#include "utils/json/json5_error.h"
#include "utils/json/json_document.h"
#include "utils/json/json_value.h"
#include "utils/memory/large_allocator.h"

namespace quorvel::binding {

// The object shapes the decoder holds templates for (see src/binding/js/json_decoder.js): each
// signature with its number as the decoder knows it, and the bytes of all signatures.
struct JsonShapeRegistry {
  std::unordered_map<std::string, std::int32_t> shapes;
  std::size_t signatureBytes = 0;
};

enum JsonTapeOp : std::int32_t {
  kTapeNull = 0,
  kTapeFalse = 1,
  kTapeTrue = 2,
  kTapeNumber = 3,
  kTapeAsciiText = 4,
  kTapeOtherText = 5,
  kTapeArray = 6,
  kTapeObject = 7
};

// A growable array for the tape's ops and ASCII texts, whose appends are always inline: the
// writers append for nearly every value, and the compiler does not always inline those of
// std::vector and std::string.
template <typename T>
class TapeBuffer {
 public:
  TapeBuffer() = default;
  ~TapeBuffer() { release(); }
  TapeBuffer(TapeBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  TapeBuffer& operator=(TapeBuffer&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  TapeBuffer(const TapeBuffer&) = delete;
  TapeBuffer& operator=(const TapeBuffer&) = delete;

  void push_back(T item) {
    if (size_ == capacity_) [[unlikely]] {
      grow(1);
    }
    data_[size_++] = item;
  }
  // Three items in turn, with one check of the room.
  void push_back(T first, T second, T third) {
    if (capacity_ - size_ < 3) [[unlikely]] {
      grow(3);
    }
    data_[size_] = first;
    data_[size_ + 1] = second;
    data_[size_ + 2] = third;
    size_ += 3;
  }
  void append(const T* items, std::size_t count) {
    if (capacity_ - size_ < count) [[unlikely]] {
      grow(count);
    }
    if (count != 0) std::memcpy(data_ + size_, items, count * sizeof(T));
    size_ += count;
  }
  // Room for `capacity` items in all, so that the buffer need not grow by copying up to them.
  void reserve(std::size_t capacity) {
    if (capacity > capacity_) grow(capacity - size_);
  }
  // Shortens the buffer to its first `size` items.
  void truncate(std::size_t size) noexcept {
    if (size < size_) size_ = size;
  }
  // Room for `count` more items at the end, to write and then add with grow_by().
  T* room(std::size_t count) {
    if (capacity_ - size_ < count) [[unlikely]] {
      grow(count);
    }
    return data_ + size_;
  }
  void grow_by(std::size_t count) noexcept { size_ += count; }
  // Makes an empty buffer `count` items long without writing them, as room to fill later.
  void skip(std::size_t count) {
    reserve(count);
    size_ = count;
  }
  // Hands over the memory, of capacity() items, which the caller gives back with
  // utils::memory::deallocate; the buffer is left empty.
  [[nodiscard]] T* take() noexcept {
    size_ = capacity_ = 0;
    return std::exchange(data_, nullptr);
  }

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] std::size_t capacity() const noexcept { return capacity_; }
  [[nodiscard]] const T* data() const noexcept { return data_; }
  [[nodiscard]] const T* begin() const noexcept { return data_; }
  [[nodiscard]] const T* end() const noexcept { return data_ + size_; }
  [[nodiscard]] T* data() noexcept { return data_; }
  T& operator[](std::size_t at) noexcept { return data_[at]; }
  T operator[](std::size_t at) const noexcept { return data_[at]; }

 private:
  static_assert(std::is_trivially_copyable_v<T>);

  // Room for `more` items beyond the size, at least doubling. A large tape lives for one call:
  // it takes whole huge pages, where the tail of a smaller block would be faulted in a small
  // page at a time.
  [[gnu::noinline]] void grow(std::size_t more) {
    std::size_t capacity = std::max({2 * capacity_, size_ + more, std::size_t{1024}});
    if (capacity * sizeof(T) >= utils::memory::kLargeBlockBytes) {
      capacity = utils::memory::inWholeHugePages(capacity * sizeof(T)) / sizeof(T);
    }
    T* data = static_cast<T*>(utils::memory::allocate(capacity * sizeof(T)));
    if (size_ != 0) std::memcpy(data, data_, size_ * sizeof(T));
    release();
    data_ = data;
    capacity_ = capacity;
  }
  void release() noexcept {
    if (data_ != nullptr) utils::memory::deallocate(data_, capacity_ * sizeof(T));
    data_ = nullptr;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct JsonTape {
  std::vector<std::int32_t> keyTable;
  std::vector<std::int32_t> shapeTable;
  // The value from opsBegin on. A large tape leaves room in front, where the tables can go
  // once they are known, so that the buffer crosses to JavaScript as it is.
  TapeBuffer<std::int32_t> ops;
  std::size_t opsBegin = 0;
  TapeBuffer<double> numbers;
  TapeBuffer<char> ascii;
  // UTF-16, the engine's own form of such strings, so that making the pool is one copy.
  TapeBuffer<char16_t> other;
  // The number of the first shape in the shape table: the registry's size, or 0 when the
  // registry starts over.
  std::int32_t firstShape = 0;
  // The shapes of the shape table by signature, for the registry once the decoder has them.
  std::unordered_map<std::string, std::int32_t> newShapes;
};

// The tape of `json`, numbering shapes after those in `registry`, which it only reads;
// nullopt when the texts would outgrow the pools. With the `census` of the text that `json`
// was read from (the whole of it), the tape's room is reckoned from that instead of from a
// walk of the tree.
std::optional<JsonTape> tapeOf(const utils::json::JsonValue& json,
                               const JsonShapeRegistry& registry,
                               const utils::json::JsonCensus* census = nullptr);

// The tape of the JSON5 `text`, the same as tapeOf(parseJson5(text)); the error is the one
// parseJson5 gives.
utils::Expected<std::optional<JsonTape>, utils::json::Json5Error> tapeOfJson5(
    std::string_view text, const JsonShapeRegistry& registry);

}  // namespace quorvel::binding
