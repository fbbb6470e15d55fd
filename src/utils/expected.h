// A value or an error, for operations that report why they failed without throwing.
#pragma once

#include <utility>
#include <variant>

namespace quorvel::utils {

// Wraps an error so that Expected can tell it from a value even when T and E are the same type.
template <typename E>
struct Unexpected {
  E error;
};

// Decay makes the wrapper own its error: unexpected("bad") holds a const char*, from which an
// Expected with a std::string error can be built.
template <typename E>
Unexpected<std::decay_t<E>> unexpected(E&& error) {
  return {std::forward<E>(error)};
}

template <typename T, typename E>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <typename G>
  Expected(Unexpected<G> error) : state_(std::in_place_index<1>, std::move(error.error)) {}

  [[nodiscard]] bool hasValue() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return hasValue(); }

  // Check hasValue() first: std::get throws std::bad_variant_access when the other alternative is
  // held, here and in error().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }

  E& error() & { return std::get<1>(state_); }
  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }

 private:
  // Index 0 is the value, 1 the error; access goes by index, so equal types stay unambiguous.
  std::variant<T, E> state_;
};

}  // namespace quorvel::utils
