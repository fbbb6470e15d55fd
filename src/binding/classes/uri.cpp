#include "binding/classes/uri.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "binding/js/scripts.h"
#include "binding/js/uri_class.js.h"
#include "binding/objects/class_registry.h"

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

// Every method of the class is a function of its script (uri_class.js), which calls these.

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
  QUORVEL_TRY(base, privateFieldsBase(env));
  napi_value args[] = {functions, names, reader, base};
  return callScript(env, js::uri_class::kSource, args);
}

// The class's methods, all made by its script: the statics, then the instance methods, those
// of kMethods and `toString`, in the order of their names.
std::vector<Property> properties() {
  std::vector<Property> list;
  for (const char* name : {"basename", "dirname", "file", "parse"}) {
    list.push_back(staticScriptMethod(name));
  }
  std::vector<const char*> instance{"toString"};
  for (const NativeFunction& method : kMethods) instance.push_back(method.name);
  std::sort(instance.begin(), instance.end(),
            [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  for (const char* name : instance) list.push_back(scriptMethod(name));
  return list;
}

const ClassRegistry::ClassRegistration registration(kUriClass, properties(), makeScript);

}  // namespace

}  // namespace quorvel::binding
