// The JavaScript `QualifierUtils` class (static predicates over qualifier texts) and the
// `QualifierType` object naming the kinds.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "binding/call/call_frame.h"
#include "binding/js/analyze_qualifier.js.h"
#include "binding/js/scripts.h"
#include "binding/objects/class_registry.h"
#include "binding/objects/wrapping.h"
#include "utils/qualifier/utils_impl.h"
#include "utils/utf8.h"

namespace quorvel::binding {

namespace {

namespace qualifier = utils::qualifier;

// The predicate is a template argument, so every instantiation is a plain function that Node-API
// can take as a callback, and the lambda has nothing to capture.
template <bool (*Predicate)(std::string_view)>
napi_value textPredicate(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    TextBuffer buffer;
    QUORVEL_TRY(text, frame.text(0, buffer));
    return fromBoolean(frame.env(), Predicate(text));
  });
}

napi_value analyzeQualifier(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    TextBuffer buffer;
    QUORVEL_TRY(name, frame.text(0, buffer));
    std::vector<qualifier::Qualifier> qualifiers = qualifier::analyzeQualifier(name);
    // Declared outside the callback so that one set of keys serves all the objects of the array.
    PropertyKeys keys;
    return fromArray(frame.env(), qualifiers, [&frame, &keys](const qualifier::Qualifier& q) {
      return fromStringProperties(frame.env(), keys,
                                  {{"qualifierType", qualifier::qualifierTypeName(q.qualifierType)},
                                   {"qualifierValue", q.qualifierValue}});
    });
  });
}

// How many qualifiers the result builder (analyze_qualifier.js) writes as literals; longer
// results, which real names never have, are built by analyzeQualifier above.
constexpr std::size_t kBuiltPieces = 8;

// Analyses the name and leaves, for each qualifier, its kind and the UTF-16 start and end of
// its value in the name in the builder's slots (the function's data); gives the count.
napi_value analyzeQualifierSlots(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    TextBuffer buffer;
    QUORVEL_TRY(name, frame.text(0, buffer));
    // The count can be larger than this array. In that case the slots are left as the previous
    // call wrote them, and the script must look at the count before it reads them.
    std::array<qualifier::QualifierPiece, kBuiltPieces> pieces;
    const std::size_t count = qualifier::analyzeQualifierPieces(name, pieces);
    if (count <= kBuiltPieces) {
      // This is the memory of the ArrayBuffer made in makeAnalyzeQualifier, which the script sees
      // through its Uint32Array, so a write here needs no further call into the engine.
      auto* slots = static_cast<std::uint32_t*>(frame.data());
      // Strings arrive as UTF-8 while the builder slices the JavaScript string.
      std::size_t byte = 0;
      // `byte` and `unit` mark the same position in the name, counted in UTF-8 bytes and in UTF-16
      // units. If the name begins with "é-" and a value starts at byte 3, the gap of 3 bytes
      // measures 2 units, so the start slot gets 2. Going on from the last position avoids
      // measuring the name from its beginning for each piece.
      std::uint32_t unit = 0;
      for (std::size_t i = 0; i < count; ++i) {
        const std::string_view value = pieces[i].qualifierValue;
        // The subtraction holds only while each value is a view into `name` and not a copy. The
        // pieces must also come in the order of the name without overlapping, or `start - byte`
        // would wrap around.
        const auto start = static_cast<std::size_t>(value.data() - name.data());
        unit +=
            static_cast<std::uint32_t>(utils::utf8::utf16Length(name.substr(byte, start - byte)));
        // Three slots per qualifier: kind, start, end. The third qualifier (i = 2) takes slots 6,
        // 7 and 8, and eight of them fill all 24.
        slots[3 * i] = static_cast<std::uint32_t>(pieces[i].qualifierType);
        slots[3 * i + 1] = unit;
        unit += static_cast<std::uint32_t>(utils::utf8::utf16Length(value));
        slots[3 * i + 2] = unit;
        byte = start + value.size();
      }
    }
    return fromUint32(frame.env(), static_cast<std::uint32_t>(count));
  });
}

// Runs the script to get a factory, then calls that with both native functions, the slots and the
// kind names; what it returns becomes the class's method. All calls of the method share one set of
// slots, so the results of a call must be read before the next one overwrites them.
Result<napi_value> makeAnalyzeQualifier(napi_env env) {
  QUORVEL_TRY(factory, runScript(env, js::analyze_qualifier::kSource));
  void* memory = nullptr;
  napi_value buffer = nullptr, slots = nullptr, analyze = nullptr, analyzeFully = nullptr;
  // 3 * 8 * 4 = 96 bytes. The engine owns this memory, and the raw pointer given to
  // analyzeQualifierSlots is valid only as long as the buffer lives; the typed array handed to the
  // script refers to that buffer.
  napi_status status =
      napi_create_arraybuffer(env, 3 * kBuiltPieces * sizeof(std::uint32_t), &memory, &buffer);
  if (status == napi_ok) {
    status = napi_create_typedarray(env, napi_uint32_array, 3 * kBuiltPieces, buffer, 0, &slots);
  }
  if (status == napi_ok) {
    status = napi_create_function(env, "analyzeQualifier", NAPI_AUTO_LENGTH, analyzeQualifierSlots,
                                  memory, &analyze);
  }
  if (status == napi_ok) {
    status = napi_create_function(env, "analyzeQualifier", NAPI_AUTO_LENGTH, analyzeQualifier,
                                  nullptr, &analyzeFully);
  }
  if (status != napi_ok) return fail(status, "Failed to make `analyzeQualifier`");
  // The names keep the order of kQualifierTypes, while the slots carry a kind as its enum number.
  std::array<napi_value, qualifier::kQualifierTypes.size()> typeNames{};
  for (std::size_t i = 0; i < typeNames.size(); ++i) {
    QUORVEL_TRY(type, fromString(env, qualifier::qualifierTypeName(qualifier::kQualifierTypes[i])));
    typeNames[i] = type;
  }
  QUORVEL_TRY(types, arrayOf(env, typeNames));
  napi_value global = nullptr, function = nullptr;
  // The order is a contract with the parameters of the script's factory; change both together.
  napi_value args[] = {analyze, analyzeFully, slots, types};
  status = napi_get_global(env, &global);
  if (status == napi_ok) status = napi_call_function(env, global, factory, 4, args, &function);
  if (status != napi_ok) return fail(status, "Failed to make `analyzeQualifier`");
  return function;
}

napi_value isMcc(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(mcc, frame.uint32(0));
    return fromBoolean(frame.env(), qualifier::isMcc(mcc));
  });
}

// The MNC comes first and the MCC second, and the check takes both.
napi_value isMnc(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(mnc, frame.uint32(0));
    QUORVEL_TRY(mcc, frame.uint32(1));
    return fromBoolean(frame.env(), qualifier::isMnc(mnc, mcc));
  });
}

napi_value isMncCode(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    TextBuffer buffer;
    QUORVEL_TRY(text, frame.text(0, buffer));
    QUORVEL_TRY(mcc, frame.uint32(1));
    return fromBoolean(frame.env(), qualifier::isMncCode(text, mcc));
  });
}

// Gives textPredicate a function of exactly the type its template parameter asks for; the call
// inside may rely on default arguments or conversions, which a function pointer cannot.
bool isRegionCode(std::string_view text) {
  return qualifier::isRegionCode(text);
}

// makeAnalyzeQualifier is not a callback like the other entries: it takes only the environment and
// returns the finished function.
const ClassRegistry::ClassRegistration registration(
    kQualifierUtilsClass,
    {
        staticMethod("analyzeQualifier", makeAnalyzeQualifier),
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
    // napi_set_named_property needs a null-terminated name, which the std::string guarantees. Each
    // property's value is the same text as its key.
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
