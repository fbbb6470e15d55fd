#include "utils/json/json_storage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "platform/platform.h"

namespace quorvel::utils::json {

namespace {

constexpr std::size_t kSmallestChunk = 256;
constexpr std::size_t kLargestChunk = std::size_t{16} << 20;
// The stretch of a large chunk faulted in at once.
constexpr std::size_t kFaultedAhead = std::size_t{1} << 20;

std::uint32_t sizeOf(std::size_t size) {
  if (size > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("JSON value too large");
  }
  return static_cast<std::uint32_t>(size);
}

}  // namespace

JsonStorage::JsonStorage(std::size_t expectedBytes)
    : nextChunk_(std::clamp(expectedBytes, kSmallestChunk, kLargestChunk)) {}

JsonValue JsonStorage::boolean(bool b) noexcept {
  return {JsonValue::Kind::Boolean, {.boolean = b}};
}

JsonValue JsonStorage::unsignedInteger(std::uint64_t n) noexcept {
  return {JsonValue::Kind::Unsigned, {.unsignedNumber = n}};
}

JsonValue JsonStorage::signedInteger(std::int64_t n) noexcept {
  return {JsonValue::Kind::Signed, {.signedNumber = n}};
}

JsonValue JsonStorage::number(double d) noexcept {
  return {JsonValue::Kind::Double, {.doubleNumber = d}};
}

std::string_view JsonStorage::copy(std::string_view text) {
  const std::uint32_t size = sizeOf(text.size());
  if (size == 0) return {};
  char* chars = allocate<char>(size);
  std::memcpy(chars, text.data(), size);
  return {chars, size};
}

JsonKey JsonStorage::key(std::string_view text) {
  const std::uint32_t size = sizeOf(text.size());
  if (size == 0) return {};
  char* bytes = allocate<char>(sizeof size + size);
  std::memcpy(bytes, &size, sizeof size);
  std::memcpy(bytes + sizeof size, text.data(), size);
  return JsonKey(bytes + sizeof size);
}

JsonValue JsonStorage::string(std::string_view text) {
  const std::string_view copied = copy(text);
  return {
      JsonValue::Kind::String, {.chars = copied.data()}, static_cast<std::uint32_t>(copied.size())};
}

JsonValue JsonStorage::array(std::span<const JsonValue> elements) {
  const std::uint32_t size = sizeOf(elements.size());
  JsonValue* copied = size == 0 ? nullptr : allocate<JsonValue>(size);
  if (size != 0) std::memcpy(static_cast<void*>(copied), elements.data(), size * sizeof(JsonValue));
  return {JsonValue::Kind::Array, {.elements = copied}, size};
}

JsonValue JsonStorage::object(std::span<const JsonMember> members) {
  const std::uint32_t size = sizeOf(members.size());
  JsonMember* copied = size == 0 ? nullptr : allocate<JsonMember>(size);
  if (size != 0) std::memcpy(static_cast<void*>(copied), members.data(), size * sizeof(JsonMember));
  return {JsonValue::Kind::Object, {.members = copied}, size};
}

JsonValue JsonStorage::copyOf(const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::String:
      return string(value.asString());
    case JsonValue::Kind::Array: {
      std::vector<JsonValue> elements;
      elements.reserve(value.size_);
      for (const JsonValue& element : value.asArray()) elements.push_back(copyOf(element));
      return array(elements);
    }
    case JsonValue::Kind::Object: {
      std::vector<JsonMember> members;
      members.reserve(value.size_);
      for (const JsonMember& member : value.asObject()) {
        members.push_back({key(member.key.text()), copyOf(member.value)});
      }
      return object(members);
    }
    default:
      return value;
  }
}

template <typename T>
T* JsonStorage::allocate(std::size_t count) {
  static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= 8);
  return static_cast<T*>(allocateBytes(count * sizeof(T)));
}

void* JsonStorage::allocateBytes(std::size_t bytes) {
  bytes = (bytes + 7) & ~std::size_t{7};
  if (static_cast<std::size_t>(end_ - next_) < bytes) grow(bytes);
  void* at = next_;
  next_ += bytes;
  if (next_ > faulted_) faultAhead();
  return at;
}

void JsonStorage::grow(std::size_t bytes) {
  const std::size_t size = std::max(bytes, nextChunk_);
  chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
  next_ = chunks_.back().get();
  end_ = next_ + size;
  // A large chunk is faulted in a stretch at a time as it fills, never far beyond what is
  // used: the first chunk is sized by a guess.
  faulted_ = size >= kFaultedAhead ? next_ : end_;
  nextChunk_ = std::min(2 * nextChunk_, kLargestChunk);
}

void JsonStorage::faultAhead() noexcept {
  std::byte* const from = faulted_;
  faulted_ = static_cast<std::size_t>(end_ - next_) > kFaultedAhead ? next_ + kFaultedAhead : end_;
  platform::prefault(from, static_cast<std::size_t>(faulted_ - from));
}

}  // namespace quorvel::utils::json
