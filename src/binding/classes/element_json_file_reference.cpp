// The JavaScript `ElementJsonFileReference` class: one named entry of an element JSON file,
// with its texts, code-point positions and both reference forms.
//
// A file may hold a hundred thousand entries, and a host may keep a million references. So
// the entries that one findAll found stay together, in one native record held by one hidden
// object, and each reference is a plain object of the class that holds, in private fields
// of the module's own script, that hidden object and the entry's index. Wrapping each
// reference on its own cost a native record, a weak handle the collector visits on every
// pass, and a table slot, for each one; this costs two fields.
#include "references/element_json_file_reference.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "binding/class_registry.h"
#include "binding/classes/element_json_file.h"
#include "binding/frame.h"
#include "binding/js/reference_class.js.h"
#include "binding/script.h"

namespace quorvel::binding {

namespace {

using references::ElementReferenceEntry;
using references::ElementReferenceTexts;

// The references of one findAll.
struct FoundReferencesRecord {
  static constexpr const ClassInfo& kClass = kElementJsonFileReferenceClass;
  // The file's text as findAll parsed it; the entries say where their texts lie in it. A
  // reload of the file swaps in a new text and leaves this one as it was.
  std::shared_ptr<const std::string> text;
  std::vector<ElementReferenceEntry> entries;
  ParentRef<ElementJsonFileRecord> elementJsonFile;
};

// The entries of the file, held by a new hidden object.
napi_value findEntries(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(file, frame.parent<ElementJsonFileRecord>(0));
    std::shared_ptr<const std::string> text = file.record().file.content;
    std::vector<ElementReferenceEntry> entries = references::findElementReferences(*text);
    napi_value holder = nullptr;
    const napi_status status = napi_create_object(frame.env(), &holder);
    if (status != napi_ok) return fail(status, "Failed to create napi Object");
    QUORVEL_CHECK(
        attach(frame.env(), holder,
               FoundReferencesRecord{std::move(text), std::move(entries), std::move(file)}));
    return holder;
  });
}

// The record behind a hidden object: any other value (the script passes undefined for a
// `this` that is no reference) is refused as a wrong `this` would be.
Result<const FoundReferencesRecord*> foundIn(const CallFrame& frame) {
  QUORVEL_TRY(record, unwrapSelf(frame.env(), frame.arg(0), kElementJsonFileReferenceClass));
  return static_cast<const FoundReferencesRecord*>(record);
}

napi_value entryCount(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(found, foundIn(frame));
    return fromUint32(frame.env(), static_cast<std::uint32_t>(found->entries.size()));
  });
}

// The entry at the index in the second argument, of the hidden object in the first.
struct EntryIn {
  const FoundReferencesRecord& found;
  const ElementReferenceEntry& entry;
};

Result<EntryIn> entryIn(const CallFrame& frame) {
  QUORVEL_TRY(found, foundIn(frame));
  QUORVEL_TRY(index, frame.uint32(1));
  if (index >= found->entries.size()) return failWrongSelf(kElementJsonFileReferenceClass);
  return EntryIn{*found, found->entries[index]};
}

napi_value elementJsonFileOf(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(at, entryIn(frame));
    return at.found.elementJsonFile.object();
  });
}

template <auto Text>
napi_value textOf(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(at, entryIn(frame));
    return fromString(frame.env(), Text(at.entry.textsIn(*at.found.text)));
  });
}

template <auto Position>
napi_value positionOf(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(at, entryIn(frame));
    return fromUint32(frame.env(), Position(at.entry, *at.found.text));
  });
}

constexpr auto elementType = [](const ElementReferenceTexts& e) { return e.elementTypeText(); };
constexpr auto fullElementType = [](const ElementReferenceTexts& e) { return e.elementType; };
constexpr auto nameText = [](const ElementReferenceTexts& e) { return e.nameText(); };
constexpr auto nameFullText = [](const ElementReferenceTexts& e) { return e.name; };
constexpr auto valueText = [](const ElementReferenceTexts& e) { return e.valueText(); };
constexpr auto valueFullText = [](const ElementReferenceTexts& e) { return e.value; };
constexpr auto etsFormat = [](const ElementReferenceTexts& e) { return e.toEtsFormat(); };
constexpr auto jsonFormat = [](const ElementReferenceTexts& e) { return e.toJsonFormat(); };
constexpr auto nameStart = [](const ElementReferenceEntry& e, std::string_view) {
  return e.nameStart;
};
constexpr auto nameEnd = [](const ElementReferenceEntry& e, std::string_view text) {
  return e.nameEnd(text);
};
constexpr auto valueStart = [](const ElementReferenceEntry& e, std::string_view) {
  return e.valueStart;
};
constexpr auto valueEnd = [](const ElementReferenceEntry& e, std::string_view text) {
  return e.valueEnd(text);
};

// The native halves of the methods, each called with the hidden object and the index; the
// class's methods of the same names are made by its script (reference_class.js).
constexpr NativeFunction kMethods[] = {
    {"getElementJsonFile", elementJsonFileOf},
    {"getElementType", textOf<elementType>},
    {"getFullElementType", textOf<fullElementType>},
    {"getNameEnd", positionOf<nameEnd>},
    {"getNameFullText", textOf<nameFullText>},
    {"getNameStart", positionOf<nameStart>},
    {"getNameText", textOf<nameText>},
    {"getValueEnd", positionOf<valueEnd>},
    {"getValueFullText", textOf<valueFullText>},
    {"getValueStart", positionOf<valueStart>},
    {"getValueText", textOf<valueText>},
    {"toEtsFormat", textOf<etsFormat>},
    {"toJsonFormat", textOf<jsonFormat>},
};

napi_value referencePrototype(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    napi_value prototype = prototypeOf(frame.env(), kElementJsonFileReferenceClass);
    if (prototype == nullptr) {
      return fail(napi_generic_failure, std::string("Failed to get constructor of class `") +
                                            kElementJsonFileReferenceClass.jsName + "`");
    }
    return prototype;
  });
}

Result<napi_value> makeScript(napi_env env) {
  std::vector<NativeFunction> methods(std::begin(kMethods), std::end(kMethods));
  QUORVEL_TRY(names, fromArray(env, methods, [env](const NativeFunction& method) {
                return fromString(env, method.name);
              }));
  std::vector<NativeFunction> natives{{"findEntries", findEntries}, {"entryCount", entryCount}};
  natives.insert(natives.end(), methods.begin(), methods.end());
  QUORVEL_TRY(functions, nativeFunctions(env, natives));
  QUORVEL_TRY(reader, nativeFunction(env, {"prototypeOf", referencePrototype}));
  QUORVEL_TRY(base, privateFieldsBase(env));
  napi_value args[] = {functions, names, reader, base};
  return callScript(env, js::reference_class::kSource, args);
}

std::vector<Property> properties() {
  std::vector<Property> list{staticScriptMethod("findAll")};
  for (const NativeFunction& method : kMethods) list.push_back(scriptMethod(method.name));
  return list;
}

const ClassRegistry::ClassRegistration registration(kElementJsonFileReferenceClass, properties(),
                                                    makeScript);

}  // namespace

}  // namespace quorvel::binding
