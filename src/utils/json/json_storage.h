// @brief The memory of a JSON document, and the only maker of JsonValue. Texts, elements
// and members are carved in order out of chunks that stay where they are until the storage
// goes, so that views into them stay valid and a document costs a few allocations however
// many values it holds. Nothing is freed before the storage is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "utils/json/json_value.h"

namespace quorvel::utils::json {

class JsonStorage {
 public:
  // `expectedBytes`: about how much the document will take, to size the first chunk.
  explicit JsonStorage(std::size_t expectedBytes = 0);
  JsonStorage(const JsonStorage&) = delete;
  JsonStorage& operator=(const JsonStorage&) = delete;

  // Scalars hold no storage.
  [[nodiscard]] static JsonValue boolean(bool b) noexcept;
  [[nodiscard]] static JsonValue unsignedInteger(std::uint64_t n) noexcept;
  [[nodiscard]] static JsonValue signedInteger(std::int64_t n) noexcept;
  [[nodiscard]] static JsonValue number(double d) noexcept;

  // A copy of `text` here as the key of a member. Each of these throws std::length_error
  // when a size does not fit the 32 bits that a value keeps.
  [[nodiscard]] JsonKey key(std::string_view text);
  // A string value of a copy of `text`.
  [[nodiscard]] JsonValue string(std::string_view text);
  // An array of copies of `elements`, which must live here already (or hold no storage).
  [[nodiscard]] JsonValue array(std::span<const JsonValue> elements);
  // An object of copies of `members`: sorted by key, keys unique, all living here already
  // (the keys made by key()).
  [[nodiscard]] JsonValue object(std::span<const JsonMember> members);
  // `value`, wherever it lives, copied all the way down into this storage.
  [[nodiscard]] JsonValue copyOf(const JsonValue& value);

 private:
  // A copy of `text` here.
  [[nodiscard]] std::string_view copy(std::string_view text);
  template <typename T>
  T* allocate(std::size_t count);
  void* allocateBytes(std::size_t bytes);
  void grow(std::size_t bytes);
  void faultAhead() noexcept;

  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  // How far the chunk being carved is faulted in ahead of use: its end for a small chunk.
  std::byte* faulted_ = nullptr;
  std::size_t nextChunk_;
};

}  // namespace quorvel::utils::json
