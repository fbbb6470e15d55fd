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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "binding/thread_state.h"
#include "utils/expected.h"
#include "utils/json/json5_error.h"
#include "utils/json/json_value.h"

namespace quorvel::binding {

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

// The tape's ops: a growable array of integers whose push_back is always inline, since the
// writers call it for nearly every value and the compiler does not always inline
// std::vector's.
class TapeOps {
 public:
  TapeOps() = default;
  TapeOps(TapeOps&& other) noexcept
      : data_(std::move(other.data_)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  TapeOps& operator=(TapeOps&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  void push_back(std::int32_t op) {
    if (size_ == capacity_) [[unlikely]]
      grow();
    data_[size_++] = op;
  }
  // Shortens the ops to their first `size`.
  void truncate(std::size_t size) noexcept {
    if (size < size_) size_ = size;
  }
  void clear() noexcept { size_ = 0; }

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] std::size_t capacity() const noexcept { return capacity_; }
  [[nodiscard]] const std::int32_t* data() const noexcept { return data_.get(); }
  [[nodiscard]] const std::int32_t* begin() const noexcept { return data_.get(); }
  [[nodiscard]] const std::int32_t* end() const noexcept { return data_.get() + size_; }
  std::int32_t& operator[](std::size_t at) noexcept { return data_[at]; }
  std::int32_t operator[](std::size_t at) const noexcept { return data_[at]; }

 private:
  void grow();

  std::unique_ptr<std::int32_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct JsonTape {
  std::vector<std::int32_t> keyTable;
  std::vector<std::int32_t> shapeTable;
  TapeOps ops;
  std::vector<double> numbers;
  std::string ascii;
  // UTF-16, the engine's own form of such strings, so that making the pool is one copy.
  std::u16string other;
  // The number of the first shape in the shape table: the registry's size, or 0 when the
  // registry starts over.
  std::int32_t firstShape = 0;
  // The shapes of the shape table by signature, for the registry once the decoder has them.
  std::unordered_map<std::string, std::int32_t> newShapes;

  // Empties the tape, keeping the room its buffers have.
  void clear() noexcept;
  // The bytes its buffers have room for.
  [[nodiscard]] std::size_t capacityBytes() const noexcept;
};

// The tape of `json`, numbering shapes after those in `registry`, which it only reads;
// nullopt when the texts would outgrow the pools. It is written in the buffers of `room`,
// whose content is dropped.
std::optional<JsonTape> tapeOf(const utils::json::JsonValue& json,
                               const JsonShapeRegistry& registry, JsonTape room = {});

// The tape of the JSON5 `text`, the same as tapeOf(parseJson5(text)); the error is the one
// parseJson5 gives.
utils::Expected<std::optional<JsonTape>, utils::json::Json5Error> tapeOfJson5(
    std::string_view text, const JsonShapeRegistry& registry, JsonTape room = {});

}  // namespace quorvel::binding
