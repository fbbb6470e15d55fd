#include "binding/classes/uri.h"

#include <string>
#include <string_view>

#include "binding/class_registry.h"
#include "binding/script.h"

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

// `parse` and `file` are functions of the module's own, compiled at load: they make the new
// object from the class's prototype and hand it, with the argument, to the native half to
// wrap, since constructing through Node-API costs a call into the runtime and back for each
// object. Called with the native half and the reader of the prototype, which is taken at the
// first call, once the class exists. `arguments` keeps the method's length at 0 like every
// other.
constexpr std::string_view kFromTextSource = R"js(
(function (wrapNew, prototypeOf) {
  'use strict';
  const create = Object.create;
  let prototype;
  return function NAME() {
    if (prototype === undefined) prototype = prototypeOf();
    return wrapNew(prototype === null ? {} : create(prototype), arguments[0]);
  };
})
)js";

template <Uri (*Make)(std::string_view)>
napi_value wrapNewFromText(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    TextBuffer buffer;
    QUORVEL_TRY(text, frame.text(1, buffer));
    return wrapInto(frame.env(), frame.arg(0), UriRecord{Make(text)});
  });
}

napi_value uriPrototype(napi_env env, napi_callback_info) {
  napi_value prototype = prototypeOf(env, kUriClass);
  if (prototype == nullptr) napi_get_null(env, &prototype);
  return prototype;
}

template <Uri (*Make)(std::string_view)>
Result<napi_value> makeFromText(napi_env env, const char* name) {
  std::string source(kFromTextSource);
  source.replace(source.find("NAME"), 4, name);
  QUORVEL_TRY(factory, runScript(env, source.c_str()));
  napi_value args[2] = {};
  napi_status status =
      napi_create_function(env, name, NAPI_AUTO_LENGTH, wrapNewFromText<Make>, nullptr, &args[0]);
  if (status == napi_ok) {
    status = napi_create_function(env, name, NAPI_AUTO_LENGTH, uriPrototype, nullptr, &args[1]);
  }
  napi_value global = nullptr, function = nullptr;
  if (status == napi_ok) status = napi_get_global(env, &global);
  if (status == napi_ok) status = napi_call_function(env, global, factory, 2, args, &function);
  if (status != napi_ok) return fail(status, std::string("Failed to make `") + name + "`");
  return function;
}

Result<napi_value> makeParse(napi_env env) {
  return makeFromText<&Uri::parse>(env, "parse");
}

Result<napi_value> makeFile(napi_env env) {
  return makeFromText<&Uri::file>(env, "file");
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
                   staticMethod("file", makeFile),
                   method("fragment", stringGetter<&Uri::fragment>),
                   method("fsPath", stringGetter<&Uri::fsPath>),
                   method("host", stringGetter<&Uri::host>),
                   method("isEqual", isEqual),
                   staticMethod("parse", makeParse),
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
