/*
 * Reduces a Node-API status to an integer that statusName can put a name to. The Failure
 * constructor passes its status through normalise, so a stored status is either an index into the
 * name table or kUnknownStatus.
 */
#include "binding/call/failure.h"

#include <array>

namespace quorvel::binding {

namespace {

// Indexed by the numeric napi_status, so the order must follow that enum: napi_ok is 0 and
// napi_would_deadlock is 21.
constexpr std::array<std::string_view, 23> kStatusNames = {
    "Ok",
    "InvalidArg",
    "ObjectExpected",
    "StringExpected",
    "NameExpected",
    "FunctionExpected",
    "NumberExpected",
    "BooleanExpected",
    "ArrayExpected",
    "GenericFailure",
    "PendingException",
    "Cancelled",
    "EscapeCalledTwice",
    "HandleScopeMismatch",
    "CallbackScopeMismatch",
    "QueueFull",
    "Closing",
    "BigintExpected",
    "DateExpected",
    "ArrayBufferExpected",
    "DetachableArraybufferExpected",
    "WouldDeadlock",
    "NoExternalBuffersAllowed",
};

std::int32_t normalise(napi_status status) noexcept {
  const auto code = static_cast<std::int32_t>(status);
  // With 23 names, 22 stays 22, while 23 or -1 becomes 1024.
  return code >= 0 && code < static_cast<std::int32_t>(kStatusNames.size()) ? code : kUnknownStatus;
}

}  // namespace

std::string_view statusName(std::int32_t status) noexcept {
  if (status >= 0 && status < static_cast<std::int32_t>(kStatusNames.size())) {
    return kStatusNames[static_cast<std::size_t>(status)];
  }
  return "Unknown";
}

Failure::Failure(napi_status napiStatus, std::string text)
    : status(normalise(napiStatus)), message(std::move(text)) {}

}  // namespace quorvel::binding
