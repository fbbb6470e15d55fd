// Listing records of the backends that do not keep the system's own: the record's length
// (two bytes), the entry type (one byte), then the name and a NUL.
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace quorvel::platform {

namespace {

constexpr std::size_t kHeaderBytes = 3;

}  // namespace

void Listing::appendRecord(std::string_view name, EntryType type) {
  const auto length = static_cast<std::uint16_t>(kHeaderBytes + name.size() + 1);
  char* record = reserveTail(length);
  std::memcpy(record, &length, sizeof length);
  record[2] = static_cast<char>(type);
  std::memcpy(record + kHeaderBytes, name.data(), name.size());
  record[kHeaderBytes + name.size()] = '\0';
  commit(length);
}

Listing::Entry Listing::at(std::size_t offset) const noexcept {
  const char* record = data_.get() + offset;
  std::uint16_t length;
  std::memcpy(&length, record, sizeof length);
  return {std::string_view(record + kHeaderBytes, length - kHeaderBytes - 1),
          static_cast<EntryType>(record[2]), offset + length};
}

}  // namespace quorvel::platform
