// The JavaScript `QualifierUtils` class (static predicates over qualifier texts) and the
// `QualifierType` object naming the kinds.
#include "binding/class_registry.h"
#include "binding/frame.h"
#include "utils/qualifier/utils_impl.h"

namespace quorvel::binding {

namespace {

namespace qualifier = utils::qualifier;

template <bool (*Predicate)(std::string_view)>
napi_value textPredicate(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(text, frame.string(0));
    return fromBoolean(frame.env(), Predicate(text));
  });
}

napi_value analyzeQualifier(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(name, frame.string(0));
    std::vector<qualifier::Qualifier> qualifiers = qualifier::analyzeQualifier(name);
    PropertyKeys keys;
    return fromArray(frame.env(), qualifiers, [&frame, &keys](const qualifier::Qualifier& q) {
      return fromStringProperties(frame.env(), keys,
                                  {{"qualifierType", qualifier::qualifierTypeName(q.qualifierType)},
                                   {"qualifierValue", q.qualifierValue}});
    });
  });
}

napi_value isMcc(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(mcc, frame.uint32(0));
    return fromBoolean(frame.env(), qualifier::isMcc(mcc));
  });
}

napi_value isMnc(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(mnc, frame.uint32(0));
    QUORVEL_TRY(mcc, frame.uint32(1));
    return fromBoolean(frame.env(), qualifier::isMnc(mnc, mcc));
  });
}

napi_value isMncCode(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(text, frame.string(0));
    QUORVEL_TRY(mcc, frame.uint32(1));
    return fromBoolean(frame.env(), qualifier::isMncCode(text, mcc));
  });
}

bool isRegionCode(std::string_view text) {
  return qualifier::isRegionCode(text);
}

const ClassRegistry::ClassRegistration registration(
    kQualifierUtilsClass,
    {
        staticMethod("analyzeQualifier", analyzeQualifier),
        staticMethod("isColorMode", textPredicate<qualifier::isColorMode>),
        staticMethod("isDeviceType", textPredicate<qualifier::isDeviceType>),
        staticMethod("isLanguageCode", textPredicate<qualifier::isLanguageCode>),
        staticMethod("isMcc", isMcc),
        staticMethod("isMccCode", textPredicate<qualifier::isMccCode>),
        staticMethod("isMnc", isMnc),
        staticMethod("isMncCode", isMncCode),
        staticMethod("isOrientation", textPredicate<qualifier::isOrientation>),
        staticMethod("isRegionCode", textPredicate<isRegionCode>),
        staticMethod("isScreenDensity", textPredicate<qualifier::isScreenDensity>),
    });

Result<napi_value> createQualifierType(napi_env env) {
  napi_value object;
  napi_status status = napi_create_object(env, &object);
  if (status != napi_ok) return fail(status, "Failed to create napi Object");
  for (const qualifier::QualifierType type : qualifier::kQualifierTypes) {
    const std::string name(qualifier::qualifierTypeName(type));
    QUORVEL_TRY(value, fromString(env, name));
    status = napi_set_named_property(env, object, name.c_str(), value);
    if (status != napi_ok) {
      return fail(status, "Failed to set property with field `" + name + "`");
    }
  }
  return object;
}

const ClassRegistry::ExportRegistration qualifierType("QualifierType", createQualifierType);

}  // namespace

}  // namespace quorvel::binding
