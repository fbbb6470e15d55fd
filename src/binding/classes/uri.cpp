#include "binding/classes/uri.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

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

// Every method is a function of the module's own script, compiled at load. `parse` and `file`
// ask the native half for the new value's text and make the object from the class's
// prototype, keeping in private fields of it the text, the argument, and the native function
// that wraps a record made from that argument into the object. So an object whose only use is
// `toString()` never gets a record: wrapping costs a weak reference, an instance-table slot
// and a finalizer for each object, several times what parsing the text does. Every other
// method first gives the object its record (made from the same argument, so the same value),
// and so does every method that takes a Uri argument; then the native half answers. Any other
// Uri, or a `this` that is none, goes to the native half as it is. When the class has no
// prototype in the table, objects are constructed and wrapped at once, as every other class's
// are. The base class hands back the object it is given, so that the fields land on the
// object itself. Called with the native halves, the names of the instance methods and the
// reader of the prototype, which is taken at the first call, once the class exists.
// `arguments` keeps each method's length at 0 like every other.
constexpr const char* kScriptSource = R"js((function (natives, methodNames, prototypeOf) {
  'use strict';
  const create = Object.create;
  const call = Function.prototype.call;
  const { textOfParsed, textOfFile, attachParsed, attachFile, wrapNewParsed, wrapNewFile } = natives;
  const nativeToString = call.bind(natives.toString);
  const nativeBasename = natives.basename;
  const nativeDirname = natives.dirname;
  class Base {
    constructor(object) {
      return object;
    }
  }
  class Stamped extends Base {
    #text;
    #argument;
    #attach;
    constructor(object, text, argument, attach) {
      super(object);
      this.#text = text;
      this.#argument = argument;
      this.#attach = attach;
    }
    static textOf(value) {
      return typeof value === 'object' && value !== null && #text in value ? value.#text : undefined;
    }
    // `value`, given its record first if it is an object made here that has none yet.
    static settled(value) {
      if (typeof value === 'object' && value !== null && #text in value && value.#attach !== undefined) {
        const attach = value.#attach;
        attach(value, value.#argument);
        value.#attach = undefined;
        value.#argument = undefined;
      }
      return value;
    }
  }
  const { textOf, settled } = Stamped;
  let prototype;
  // Without a prototype, or when the native half finds none now, the object is wrapped at
  // once: the native half gives the text when it wrapped the object given, or else the object
  // it made itself.
  const made = (textOfNew, attach, wrapNew, argument) => {
    if (prototype === undefined) prototype = prototypeOf();
    if (prototype !== null) {
      const text = textOfNew(argument);
      if (text !== undefined) return new Stamped(create(prototype), text, argument, attach);
    }
    const object = prototype === null ? {} : create(prototype);
    const result = wrapNew(object, argument);
    return typeof result === 'string' ? new Stamped(object, result, undefined, undefined) : result;
  };
  const methods = {
    __proto__: null,
    parse() {
      return made(textOfParsed, attachParsed, wrapNewParsed, arguments[0]);
    },
    file() {
      return made(textOfFile, attachFile, wrapNewFile, arguments[0]);
    },
    toString() {
      const text = textOf(this);
      return text !== undefined ? text : nativeToString(this);
    },
    basename() {
      return nativeBasename(settled(arguments[0]));
    },
    dirname() {
      return nativeDirname(settled(arguments[0]));
    },
  };
  for (let i = 0; i < methodNames.length; ++i) {
    const name = methodNames[i];
    const native = call.bind(natives[name]);
    methods[name] = {
      [name]() {
        return native(settled(this), settled(arguments[0]));
      },
    }[name];
  }
  return methods;
}))js";

// The text of the Uri made from the argument, without a record: the argument itself when the
// text is the same, so that no string is made. Undefined when the class has no prototype in
// the table, whose objects are constructed.
template <Uri (*Make)(std::string_view)>
napi_value textOfNew(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    TextBuffer buffer;
    QUORVEL_TRY(text, frame.text(0, buffer));
    if (prototypeOf(frame.env(), kUriClass) == nullptr) return undefinedValue(frame.env());
    const Uri uri = Make(text);
    if (uri.toString() == text) return frame.arg(0);
    return fromString(frame.env(), uri.toString());
  });
}

// Wraps the record made from the second argument into the object in the first, which the
// script made from the class's prototype.
template <Uri (*Make)(std::string_view)>
napi_value attachNew(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    TextBuffer buffer;
    QUORVEL_TRY(text, frame.text(1, buffer));
    QUORVEL_CHECK(attach(frame.env(), frame.arg(0), UriRecord{Make(text)}));
    return undefinedValue(frame.env());
  });
}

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

// The native halves of the instance methods, each called with the object and one argument.
constexpr NativeFunction kMethods[] = {
    {"fragment", stringGetter<&Uri::fragment>},
    {"fsPath", stringGetter<&Uri::fsPath>},
    {"host", stringGetter<&Uri::host>},
    {"isEqual", isEqual},
    {"password", stringGetter<&Uri::password>},
    {"path", stringGetter<&Uri::path>},
    {"port", port},
    {"query", stringGetter<&Uri::query>},
    {"scheme", stringGetter<&Uri::scheme>},
    {"username", stringGetter<&Uri::username>},
};

Result<napi_value> makeScript(napi_env env) {
  std::vector<NativeFunction> methods(std::begin(kMethods), std::end(kMethods));
  QUORVEL_TRY(names, fromArray(env, methods, [env](const NativeFunction& method) {
                return fromString(env, method.name);
              }));
  std::vector<NativeFunction> natives{{"textOfParsed", textOfNew<&Uri::parse>},
                                      {"textOfFile", textOfNew<&Uri::file>},
                                      {"attachParsed", attachNew<&Uri::parse>},
                                      {"attachFile", attachNew<&Uri::file>},
                                      {"wrapNewParsed", wrapNewFromText<&Uri::parse>},
                                      {"wrapNewFile", wrapNewFromText<&Uri::file>},
                                      {"toString", stringGetter<&Uri::toString>},
                                      {"basename", basename},
                                      {"dirname", dirname}};
  natives.insert(natives.end(), methods.begin(), methods.end());
  QUORVEL_TRY(functions, nativeFunctions(env, natives));
  QUORVEL_TRY(reader, nativeFunction(env, {"prototypeOf", uriPrototype}));
  napi_value args[] = {functions, names, reader};
  return callScript(env, kScriptSource, args);
}

const ClassRegistry::ClassRegistration registration(kUriClass,
                                                    {
                                                        staticScriptMethod("basename"),
                                                        staticScriptMethod("dirname"),
                                                        staticScriptMethod("file"),
                                                        scriptMethod("fragment"),
                                                        scriptMethod("fsPath"),
                                                        scriptMethod("host"),
                                                        scriptMethod("isEqual"),
                                                        staticScriptMethod("parse"),
                                                        scriptMethod("password"),
                                                        scriptMethod("path"),
                                                        scriptMethod("port"),
                                                        scriptMethod("query"),
                                                        scriptMethod("scheme"),
                                                        scriptMethod("toString"),
                                                        scriptMethod("username"),
                                                    },
                                                    makeScript);

}  // namespace

}  // namespace quorvel::binding
