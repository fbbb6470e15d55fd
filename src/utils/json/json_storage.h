// @brief The memory of a JSON document, and the only maker of JsonValue. Texts, elements
// and members are carved in order out of chunks that stay where they are until the storage
// goes, so that views into them stay valid and a document costs a few allocations however
// many values it holds. Nothing is freed before the storage is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "utils/json/json_value.h"

namespace quorvel::utils::json {

// How many values of each kind a document's text held, and the bytes of its strings (as
// read, escapes resolved). Members that a later duplicate key replaced are counted too, so
// for such a text the counts are more than the tree holds.
struct JsonCensus {
  std::size_t scalars = 0;  // nulls and booleans
  std::size_t numbers = 0;
  std::size_t strings = 0;
  std::size_t stringBytes = 0;
  std::size_t containers = 0;  // arrays and objects
};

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
  // A string value that views `text` where it is: text that the owner given to keep() holds,
  // so that it stays there, unchanged, while the storage lives.
  [[nodiscard]] JsonValue stringViewing(std::string_view text);
  void keep(std::shared_ptr<const void> owner) noexcept { owner_ = std::move(owner); }
  // An array of copies of `elements`, which must live here already (or hold no storage).
  [[nodiscard]] JsonValue array(std::span<const JsonValue> elements);
  // An object of copies of `members`: sorted by key, keys unique, all living here already
  // (the keys made by key()).
  [[nodiscard]] JsonValue object(std::span<const JsonMember> members);
  // Room here for the `size` members of an object, which the caller writes as object()
  // takes them and then makes the object of with objectOf(); nullptr for none.
  [[nodiscard]] JsonMember* members(std::size_t size);
  [[nodiscard]] static JsonValue objectOf(const JsonMember* members, std::size_t size);
  // `value`, wherever it lives, copied all the way down into this storage.
  [[nodiscard]] JsonValue copyOf(const JsonValue& value);

  // The census a reader takes of the text as it fills the storage.
  [[nodiscard]] JsonCensus& census() noexcept { return census_; }

 private:
  [[noreturn]] static void tooLarge();
  static std::uint32_t sizeOf(std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) [[unlikely]] {
      tooLarge();
    }
    return static_cast<std::uint32_t>(size);
  }
  // A copy of `text` here.
  [[nodiscard]] std::string_view copy(std::string_view text);
  template <typename T>
  T* allocate(std::size_t count);
  void* allocateBytes(std::size_t bytes);
  void grow(std::size_t bytes);

  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  std::shared_ptr<const void> owner_;
  JsonCensus census_;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  std::size_t nextChunk_;
};

// Inline: a reader makes one of these for nearly every value.

inline void* JsonStorage::allocateBytes(std::size_t bytes) {
  bytes = (bytes + 7) & ~std::size_t{7};
  if (static_cast<std::size_t>(end_ - next_) < bytes) [[unlikely]] {
    grow(bytes);
  }
  void* at = next_;
  next_ += bytes;
  return at;
}

template <typename T>
T* JsonStorage::allocate(std::size_t count) {
  static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= 8);
  return static_cast<T*>(allocateBytes(count * sizeof(T)));
}

// Copies `size` bytes; up to 16, as most keys and short strings are, in two words or halves
// that may overlap instead of a call.
inline void copyBytes(char* to, const char* from, std::size_t size) noexcept {
  if (size >= 8 && size <= 16) {
    std::uint64_t head;
    std::uint64_t tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + size - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + size - 8, &tail, 8);
  } else if (size >= 4 && size < 8) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + size - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + size - 4, &tail, 4);
  } else if (size < 4) {
    for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, size);
  }
}

inline std::string_view JsonStorage::copy(std::string_view text) {
  const std::uint32_t size = sizeOf(text.size());
  if (size == 0) return {};
  char* chars = allocate<char>(size);
  copyBytes(chars, text.data(), size);
  return {chars, size};
}

inline JsonKey JsonStorage::key(std::string_view text) {
  const std::uint32_t size = sizeOf(text.size());
  if (size == 0) return {};
  char* bytes = allocate<char>(sizeof size + size);
  std::memcpy(bytes, &size, sizeof size);
  copyBytes(bytes + sizeof size, text.data(), size);
  return JsonKey(bytes + sizeof size);
}

inline JsonValue JsonStorage::string(std::string_view text) {
  const std::string_view copied = copy(text);
  return {
      JsonValue::Kind::String, {.chars = copied.data()}, static_cast<std::uint32_t>(copied.size())};
}

inline JsonValue JsonStorage::stringViewing(std::string_view text) {
  return {JsonValue::Kind::String, {.chars = text.data()}, sizeOf(text.size())};
}

inline JsonValue JsonStorage::array(std::span<const JsonValue> elements) {
  const std::uint32_t size = sizeOf(elements.size());
  JsonValue* copied = size == 0 ? nullptr : allocate<JsonValue>(size);
  if (size != 0) std::memcpy(static_cast<void*>(copied), elements.data(), size * sizeof(JsonValue));
  return {JsonValue::Kind::Array, {.elements = copied}, size};
}

inline JsonMember* JsonStorage::members(std::size_t size) {
  return sizeOf(size) == 0 ? nullptr : allocate<JsonMember>(size);
}

inline JsonValue JsonStorage::objectOf(const JsonMember* members, std::size_t size) {
  return {JsonValue::Kind::Object, {.members = members}, static_cast<std::uint32_t>(size)};
}

inline JsonValue JsonStorage::object(std::span<const JsonMember> members) {
  const std::uint32_t size = sizeOf(members.size());
  JsonMember* copied = size == 0 ? nullptr : allocate<JsonMember>(size);
  if (size != 0) std::memcpy(static_cast<void*>(copied), members.data(), size * sizeof(JsonMember));
  return {JsonValue::Kind::Object, {.members = copied}, size};
}

}  // namespace quorvel::utils::json
