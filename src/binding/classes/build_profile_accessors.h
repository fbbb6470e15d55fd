// @brief The build-profile accessors that `Project` and `Module` share. Each hands out a
// fresh copy of what the record holds; none touches the disk.
#pragma once

#include "binding/call/call_frame.h"
#include "binding/classes/uri.h"
#include "binding/objects/wrapping.h"

namespace quorvel::binding {

template <typename Record>
napi_value getBuildProfileContent(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<Record>());
    return fromString(frame.env(), *self->buildProfileContent);
  });
}

template <typename Record>
napi_value getBuildProfileUri(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<Record>());
    return wrapUri(frame.env(), self->buildProfileUri);
  });
}

template <typename Record>
napi_value getParsedBuildProfile(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<Record>());
    return fromJson(frame.env(), self->parsedBuildProfile);
  });
}

}  // namespace quorvel::binding
