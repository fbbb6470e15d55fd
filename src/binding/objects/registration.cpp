#include "binding/objects/registration.h"

#include <string>
#include <vector>

#include "binding/call/call_frame.h"
#include "binding/conversions/instance_factory.h"
#include "binding/conversions/json_decoder.h"
#include "binding/conversions/thread_scratch.h"
#include "binding/objects/class_registry.h"
#include "binding/objects/constructor_table.h"
#include "binding/objects/wrapping.h"

namespace quorvel::binding {

namespace {

// Every class gets this constructor: only the module itself may construct instances.
napi_value defaultConstructor(napi_env env, napi_callback_info) {
  if (!FactoryFlag::isSet()) {
    napi_throw_error(env, nullptr, "Class contains no `constructor`, can not new it!");
  }
  return nullptr;
}

void registerExport(napi_env env, napi_value exports, const ExportEntry& entry) {
  Result<napi_value> value = entry.create(env);
  if (!value) {
    throwFailure(env, std::move(value).error());
    return;
  }
  const napi_status status = napi_set_named_property(env, exports, entry.name, value.value());
  if (status != napi_ok) {
    throwFailure(env,
                 Failure(status, std::string("Failed to register export `") + entry.name + "`"));
  }
}

// The exports object of a load by the package's own tools names the tools-only entries it
// wants (as own properties); such a load gets just those, and leaves the classes of the
// environment as they are. Every other load (Node's require passes an empty object) asks for
// none.
bool registerRequestedTools(napi_env env, napi_value exports) {
  bool requested = false;
  for (const ExportEntry& entry : ClassRegistry::exports()) {
    if (entry.listed) continue;
    napi_value key = nullptr;
    bool has = false;
    if (napi_create_string_utf8(env, entry.name, NAPI_AUTO_LENGTH, &key) != napi_ok ||
        napi_has_own_property(env, exports, key, &has) != napi_ok || !has) {
      continue;
    }
    requested = true;
    registerExport(env, exports, entry);
  }
  return requested;
}

void registerClass(napi_env env, napi_value exports, const ClassEntry& entry) {
  const ClassInfo& info = *entry.info;
  // Static methods go to the class definition; instance methods are defined on the prototype
  // afterwards, as plain functions. Defined through the class they would carry the runtime's
  // receiver check, which refuses a wrong `this` before the module can say what is wrong.
  std::vector<napi_property_descriptor> statics, instance;
  napi_value script = nullptr;
  if (entry.script != nullptr) {
    Result<napi_value> made = entry.script(env);
    if (!made) return throwFailure(env, std::move(made).error());
    script = made.value();
  }
  for (const Property& property : entry.properties) {
    auto& list = (property.attributes & napi_static) != 0 ? statics : instance;
    napi_value made = nullptr;
    if (property.make != nullptr) {
      Result<napi_value> function = property.make(env);
      if (!function) return throwFailure(env, std::move(function).error());
      made = function.value();
    } else if (property.fromScript) {
      const napi_status status = script == nullptr
                                     ? napi_invalid_arg
                                     : napi_get_named_property(env, script, property.name, &made);
      if (status != napi_ok) {
        return throwFailure(env, Failure(status, std::string("Failed to make `") + property.name +
                                                     "` of class `" + info.jsName + "`"));
      }
    }
    list.push_back({property.name, nullptr, property.callback, nullptr, nullptr, made,
                    property.attributes, nullptr});
  }
  const auto failed = [&](napi_status status) {
    throwFailure(env,
                 Failure(status, std::string("Failed to register class `") + info.jsName + "`"));
  };
  napi_value constructor = nullptr, prototype = nullptr;
  napi_status status = napi_define_class(env, info.jsName, NAPI_AUTO_LENGTH, defaultConstructor,
                                         nullptr, statics.size(), statics.data(), &constructor);
  if (status == napi_ok)
    status = napi_get_named_property(env, constructor, "prototype", &prototype);
  if (status == napi_ok && !instance.empty()) {
    status = napi_define_properties(env, prototype, instance.size(), instance.data());
  }
  if (status != napi_ok) return failed(status);
  StrongRef constructorRef = StrongRef::make(env, constructor, status);
  if (status != napi_ok) return failed(status);
  ConstructorTable::current().set(info, std::move(constructorRef));
  // The prototype of constructed objects is fixed by the first construction, whatever the
  // class's `prototype` holds later; objects made in bulk take it from this first one.
  napi_value first = nullptr, firstPrototype = nullptr;
  status = constructInstance(env, constructor, &first);
  if (status == napi_ok) status = napi_get_prototype(env, first, &firstPrototype);
  StrongRef prototypeRef;
  if (status == napi_ok) prototypeRef = StrongRef::make(env, firstPrototype, status);
  if (status != napi_ok) return failed(status);
  ConstructorTable::current().setPrototype(info, std::move(prototypeRef));
  status = napi_set_named_property(env, exports, info.jsName, constructor);
  if (status != napi_ok) return failed(status);
}

// The per-thread tables hold strong references, which the runtime does not delete for us;
// each environment that ends (a worker, say) would otherwise leave its own behind, and they
// must go while their environment is still there.
void releaseConstructors(void*) {
  ConstructorTable::current().clear();
  ThreadScratch::current().clear();
}

}  // namespace

napi_value registerModule(napi_env env, napi_value exports) {
  try {
    if (registerRequestedTools(env, exports)) return exports;
    // Loading the module again in the same environment replaces the table; the hook of the
    // first load clears it.
    ConstructorTable::current().clear();
    napi_remove_env_cleanup_hook(env, releaseConstructors, env);
    if (napi_add_env_cleanup_hook(env, releaseConstructors, env) != napi_ok) {
      napi_throw_error(env, "GenericFailure", "Failed to register the environment cleanup hook");
      return exports;
    }
    installJsonDecoder(env);
    installInstanceFactory(env);
    for (const ExportEntry& entry : ClassRegistry::exports()) {
      if (entry.listed) registerExport(env, exports, entry);
    }
    for (const ClassEntry& entry : ClassRegistry::classes()) registerClass(env, exports, entry);
  } catch (...) {
    napi_throw_error(env, "GenericFailure", "Out of memory while registering the module");
  }
  return exports;
}

}  // namespace quorvel::binding
