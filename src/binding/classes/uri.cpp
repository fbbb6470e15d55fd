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

// `parse`, `file` and `toString` are functions of the module's own script, compiled at load.
// `parse` and `file` make the new object from the class's prototype and hand it, with the
// argument, to the native half to wrap, since constructing through Node-API costs a call
// into the runtime and back for each object. The native half gives back the object's text,
// which the script keeps in a private field of the object, so that `toString()` of an
// object made so answers without a call into the module; any other Uri, or a `this` that
// is none, goes to the native `toString`. The base class hands back the object it is given,
// so that the field lands on the object itself. Called with the native halves and the
// reader of the prototype, which is taken at the first call, once the class exists.
// `arguments` keeps each method's length at 0 like every other.
constexpr const char* kScriptSource = R"js((function (natives, prototypeOf) {
  'use strict';
  const create = Object.create;
  const { wrapNewParsed, wrapNewFile } = natives;
  const nativeToString = Function.prototype.call.bind(natives.toString);
  class Base {
    constructor(object) {
      return object;
    }
  }
  class Stamped extends Base {
    #text;
    constructor(object, text) {
      super(object);
      this.#text = text;
    }
    static textOf(value) {
      return typeof value === 'object' && value !== null && #text in value ? value.#text : undefined;
    }
  }
  const { textOf } = Stamped;
  let prototype;
  // The native half gives the text when it wrapped the object given, or else the object it
  // made itself.
  const made = (wrapNew, argument) => {
    if (prototype === undefined) prototype = prototypeOf();
    const object = prototype === null ? {} : create(prototype);
    const result = wrapNew(object, argument);
    return typeof result === 'string' ? new Stamped(object, result) : result;
  };
  return {
    __proto__: null,
    parse() {
      return made(wrapNewParsed, arguments[0]);
    },
    file() {
      return made(wrapNewFile, arguments[0]);
    },
    toString() {
      const text = textOf(this);
      return text !== undefined ? text : nativeToString(this);
    },
  };
}))js";

template <Uri (*Make)(std::string_view)>
napi_value wrapNewFromText(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    TextBuffer buffer;
    QUORVEL_TRY(text, frame.text(1, buffer));
    UriRecord record{Make(text)};
    QUORVEL_TRY(href, fromString(frame.env(), record.uri.toString()));
    QUORVEL_TRY(object, wrapInto(frame.env(), frame.arg(0), std::move(record)));
    // wrapInto constructs an object of its own when the class has no prototype in the table.
    return object == frame.arg(0) ? href : object;
  });
}

napi_value uriPrototype(napi_env env, napi_callback_info) {
  napi_value prototype = prototypeOf(env, kUriClass);
  if (prototype == nullptr) napi_get_null(env, &prototype);
  return prototype;
}

Result<napi_value> makeScript(napi_env env) {
  const NativeFunction natives[] = {{"wrapNewParsed", wrapNewFromText<&Uri::parse>},
                                    {"wrapNewFile", wrapNewFromText<&Uri::file>},
                                    {"toString", stringGetter<&Uri::toString>}};
  QUORVEL_TRY(functions, nativeFunctions(env, natives));
  QUORVEL_TRY(reader, nativeFunction(env, {"prototypeOf", uriPrototype}));
  napi_value args[] = {functions, reader};
  return callScript(env, kScriptSource, args);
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
    kUriClass,
    {
        staticMethod("basename", basename),
        staticMethod("dirname", dirname),
        staticScriptMethod("file"),
        method("fragment", stringGetter<&Uri::fragment>),
        method("fsPath", stringGetter<&Uri::fsPath>),
        method("host", stringGetter<&Uri::host>),
        method("isEqual", isEqual),
        staticScriptMethod("parse"),
        method("password", stringGetter<&Uri::password>),
        method("path", stringGetter<&Uri::path>),
        method("port", port),
        method("query", stringGetter<&Uri::query>),
        method("scheme", stringGetter<&Uri::scheme>),
        scriptMethod("toString"),
        method("username", stringGetter<&Uri::username>),
    },
    makeScript);

}  // namespace

}  // namespace quorvel::binding
