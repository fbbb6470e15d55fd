#include "binding/classes/uri.h"

#include "binding/class_registry.h"

namespace quorvel::binding {

namespace {

using utils::uri::Uri;

template <auto Getter>
napi_value stringGetter(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<UriRecord>());
    return fromString(frame.env(), (self->uri.*Getter)());
  });
}

template <Uri (*Make)(std::string_view)>
napi_value fromText(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    TextBuffer buffer;
    QUORVEL_TRY(text, frame.text(0, buffer));
    return wrapUri(frame.env(), Make(text));
  });
}

napi_value basename(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(uri, frame.record<UriRecord>(0));
    return fromString(frame.env(), Uri::basename(uri->uri));
  });
}

napi_value dirname(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(uri, frame.record<UriRecord>(0));
    return wrapUri(frame.env(), Uri::dirname(uri->uri));
  });
}

napi_value isEqual(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<UriRecord>());
    QUORVEL_TRY(other, frame.record<UriRecord>(0));
    return fromBoolean(frame.env(), self->uri.isEqual(other->uri));
  });
}

napi_value port(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<UriRecord>());
    return fromUint32(frame.env(), self->uri.port());
  });
}

const ClassRegistry::ClassRegistration registration(
    kUriClass, {
                   staticMethod("basename", basename),
                   staticMethod("dirname", dirname),
                   staticMethod("file", fromText<&Uri::file>),
                   method("fragment", stringGetter<&Uri::fragment>),
                   method("fsPath", stringGetter<&Uri::fsPath>),
                   method("host", stringGetter<&Uri::host>),
                   method("isEqual", isEqual),
                   staticMethod("parse", fromText<&Uri::parse>),
                   method("password", stringGetter<&Uri::password>),
                   method("path", stringGetter<&Uri::path>),
                   method("port", port),
                   method("query", stringGetter<&Uri::query>),
                   method("scheme", stringGetter<&Uri::scheme>),
                   method("toString", stringGetter<&Uri::toString>),
                   method("username", stringGetter<&Uri::username>),
               });

}  // namespace

}  // namespace quorvel::binding
