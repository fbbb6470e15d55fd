/*
 * Builds scalar values, copies whole value trees into a storage and supplies the chunks they are
 * carved from. A deep copy works bottom-up: children are copied first, then their parent's entries
 * are laid down as one block. The inline allocation in the header calls grow() only when the
 * current chunk is too short.
 */
#include "utils/json/json_storage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace quorvel::utils::json {

namespace {

constexpr std::size_t kSmallestChunk = 256;
constexpr std::size_t kLargestChunk = std::size_t{16} << 20;

}  // namespace

void JsonStorage::tooLarge() {
  throw std::length_error("JSON value too large");
}

// Allocates nothing yet: next_ and end_ start null, so the first request that needs bytes calls
// grow().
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

JsonValue JsonStorage::copyOf(const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::String:
      return string(value.asString());
    case JsonValue::Kind::Array: {
      std::vector<JsonValue> elements;
      elements.reserve(value.size_);
      // Gathered outside the storage, since nested copies allocate in between and would break up
      // the run array() needs.
      for (const JsonValue& element : value.asArray()) elements.push_back(copyOf(element));
      return array(elements);
    }
    case JsonValue::Kind::Object: {
      std::vector<JsonMember> members;
      members.reserve(value.size_);
      for (const JsonMember& member : value.asObject()) {
        // Source order is kept, so the members stay sorted and unique as object() requires.
        members.push_back({key(member.key.text()), copyOf(member.value)});
      }
      return object(members);
    }
    default:
      return value;
  }
}

// A chunk comes from the C library's allocator and is not faulted in ahead: mostly it is
// memory that an earlier document gave back, whose pages are still there.
void JsonStorage::grow(std::size_t bytes) {
  // With nextChunk_ at 256, a request for 1000 bytes gets a chunk of 1000, and the next size is
  // 512. What was left of the previous chunk stays unused.
  const std::size_t size = std::max(bytes, nextChunk_);
  chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
  next_ = chunks_.back().get();
  end_ = next_ + size;
  nextChunk_ = std::min(2 * nextChunk_, kLargestChunk);
}

}  // namespace quorvel::utils::json
