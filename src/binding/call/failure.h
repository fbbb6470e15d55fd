// @brief The error result of every operation: a Node-API status, a message and an optional
// cause. The call frame turns it into a JavaScript Error with `message`, `code` and `cause`.
#pragma once

#include <node_api.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "utils/expected.h"

namespace quorvel::binding {

// Statuses outside 0..22 are kept as this one.
inline constexpr std::int32_t kUnknownStatus = 1024;

// "Ok", "InvalidArg", ..., "Unknown" for anything not a Node-API status.
[[nodiscard]] std::string_view statusName(std::int32_t status) noexcept;

struct Failure {
  std::int32_t status;
  std::string message;
  std::unique_ptr<Failure> cause;

  Failure(napi_status napiStatus, std::string text);
  Failure(Failure&&) noexcept = default;
  Failure& operator=(Failure&&) noexcept = default;
};

template <typename T>
using Result = utils::Expected<T, Failure>;
// The result of a step that gives nothing back.
using Outcome = Result<std::monostate>;
inline Outcome done() {
  return std::monostate{};
}

inline utils::Unexpected<Failure> fail(napi_status status, std::string message) {
  return {Failure(status, std::move(message))};
}

}  // namespace quorvel::binding

// Evaluates a Result expression; on failure returns the failure from the enclosing function,
// otherwise binds the value to `name`.
#define QUORVEL_CONCAT_INNER(a, b) a##b
#define QUORVEL_CONCAT(a, b) QUORVEL_CONCAT_INNER(a, b)
#define QUORVEL_TRY(name, expression)                                 \
  auto QUORVEL_CONCAT(name, _result) = (expression);                  \
  if (!QUORVEL_CONCAT(name, _result)) {                               \
    return ::quorvel::utils::Unexpected<::quorvel::binding::Failure>{ \
        std::move(QUORVEL_CONCAT(name, _result)).error()};            \
  }                                                                   \
  auto name = std::move(QUORVEL_CONCAT(name, _result)).value()

// Evaluates an Outcome (or any Result) expression and returns its failure, if any.
#define QUORVEL_CHECK(expression)                                       \
  do {                                                                  \
    auto quorvel_check_result = (expression);                           \
    if (!quorvel_check_result) {                                        \
      return ::quorvel::utils::Unexpected<::quorvel::binding::Failure>{ \
          std::move(quorvel_check_result).error()};                     \
    }                                                                   \
  } while (false)
