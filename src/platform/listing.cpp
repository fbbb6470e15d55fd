/*
 * Grows the buffer behind a Listing and hands out its unused end; the size moves only once the
 * caller commits what it wrote.
 */
#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace quorvel::platform {

char* Listing::reserveTail(std::size_t n) {
  if (capacity_ - size_ < n) {
    const std::size_t capacity = std::max(capacity_ * 2, size_ + n);
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }
  return data_.get() + size_;
}

}  // namespace quorvel::platform
