// @brief The JavaScript `Uri` class, and the accessors every other class uses to hand out
// fresh copies of its `Uri` values.
#pragma once

#include <node_api.h>

#include <vector>

#include "binding/call/call_frame.h"
#include "binding/objects/wrapping.h"
#include "utils/uri/uri.h"

namespace quorvel::binding {

struct UriRecord {
  static constexpr const ClassInfo& kClass = kUriClass;
  utils::uri::Uri uri;
};

inline Result<napi_value> wrapUri(napi_env env, utils::uri::Uri uri) {
  return wrap(env, UriRecord{std::move(uri)});
}

inline Result<napi_value> wrapUris(napi_env env, std::vector<utils::uri::Uri> uris) {
  return fromArray(env, uris, [env](utils::uri::Uri& uri) { return wrapUri(env, std::move(uri)); });
}

// `getUri` of a class whose record holds its `Uri` in the member `uri`.
template <typename Record>
napi_value getUriOf(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<Record>());
    return wrapUri(frame.env(), self->uri);
  });
}

}  // namespace quorvel::binding
