// The JavaScript `ElementJsonFileReference` class: one named entry of an element JSON file,
// with its texts, code-point positions and both reference forms.
//
// A file may hold a hundred thousand entries, and a host may keep a million references. So
// the entries that one findAll found stay together, in one native record held by one hidden
// object, and each reference is a plain object of the class that holds, in private fields
// of the module's own script, that hidden object and the entry's index. Wrapping each
// reference on its own cost a native record, a weak handle the collector visits on every
// pass, and a table slot, for each one; this costs two fields. The positions of all the
// entries are one array of the hidden object, which the script reads without a call into
// the module: a host asks for them more than for anything else.
#include "references/element_json_file_reference.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "binding/call/call_frame.h"
#include "binding/classes/element_json_file.h"
#include "binding/js/reference_class.js.h"
#include "binding/js/scripts.h"
#include "binding/objects/class_registry.h"
#include "binding/objects/wrapping.h"

namespace quorvel::binding {

namespace {

using references::ElementReferenceEntries;
using references::ElementReferenceEntry;
using references::ElementReferenceTexts;
using references::TextSpan;

// Where one entry's texts lie in the text it was found in.
struct EntryTexts {
  TextSpan elementType;
  TextSpan name;
  TextSpan value;

  [[nodiscard]] ElementReferenceTexts in(std::string_view text) const noexcept {
    return {elementType.in(text), name.in(text), value.in(text)};
  }
};

// The references of one findAll. Their positions are not here but in the array of the hidden
// object's "positions", which the script reads without a call into the module.
struct FoundReferencesRecord {
  static constexpr const ClassInfo& kClass = kElementJsonFileReferenceClass;
  // The file's text as findAll parsed it; the entries say where their texts lie in it. A
  // reload of the file swaps in a new text and leaves this one as it was.
  std::shared_ptr<const utils::fs::FileText> text;
  utils::memory::LargeVector<EntryTexts> entries;
  ParentRef<ElementJsonFileRecord> elementJsonFile;
};

constexpr std::size_t kPositionsPerEntry = 4;

// A Uint32Array of the name's start and end and the value's start and end of each entry.
Result<napi_value> positionsOf(napi_env env, const ElementReferenceEntries& entries,
                               std::string_view text) {
  void* data = nullptr;
  napi_value buffer = nullptr;
  napi_status status = napi_create_arraybuffer(
      env, entries.size() * kPositionsPerEntry * sizeof(std::uint32_t), &data, &buffer);
  if (status != napi_ok) return fail(status, "Failed to create napi ArrayBuffer");
  auto* out = static_cast<std::uint32_t*>(data);
  for (const ElementReferenceEntry& entry : entries) {
    *out++ = entry.nameStart;
    *out++ = entry.nameEnd(text);
    *out++ = entry.valueStart;
    *out++ = entry.valueEnd(text);
  }
  napi_value positions = nullptr;
  status = napi_create_typedarray(env, napi_uint32_array, entries.size() * kPositionsPerEntry,
                                  buffer, 0, &positions);
  if (status != napi_ok) return fail(status, "Failed to create napi TypedArray");
  return positions;
}

// The entries of the file, held by a new hidden object.
napi_value findEntries(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(file, frame.parent<ElementJsonFileRecord>(0));
    std::shared_ptr<const utils::fs::FileText> text = file.record().file.content;
    // A text is kept only once its read found it UTF-8.
    const ElementReferenceEntries found =
        references::findElementReferences(*text, utils::utf8::Text::WellFormed);
    QUORVEL_TRY(positions, positionsOf(frame.env(), found, *text));
    utils::memory::LargeVector<EntryTexts> entries;
    entries.reserve(found.size());
    for (const ElementReferenceEntry& entry : found) {
      entries.push_back({entry.elementType, entry.name, entry.value});
    }
    napi_value holder = nullptr;
    napi_status status = napi_create_object(frame.env(), &holder);
    if (status != napi_ok) return fail(status, "Failed to create napi Object");
    status = napi_set_named_property(frame.env(), holder, "positions", positions);
    if (status != napi_ok) return fail(status, "Failed to set named property `positions`");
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
  const EntryTexts& entry;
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
    return fromString(frame.env(), Text(at.entry.in(*at.found.text)));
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
// The native halves of the methods, each called with the hidden object and the index; the
// class's methods of the same names are made by its script (reference_class.js), and so are
// the position getters, which read the hidden object's array.
constexpr NativeFunction kMethods[] = {
    {"getElementJsonFile", elementJsonFileOf},
    {"getElementType", textOf<elementType>},
    {"getFullElementType", textOf<fullElementType>},
    {"getNameFullText", textOf<nameFullText>},
    {"getNameText", textOf<nameText>},
    {"getValueFullText", textOf<valueFullText>},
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

constexpr const char* kPositionMethods[] = {"getNameEnd", "getNameStart", "getValueEnd",
                                            "getValueStart"};

std::vector<Property> properties() {
  std::vector<Property> list;
  for (const NativeFunction& method : kMethods) list.push_back(scriptMethod(method.name));
  for (const char* name : kPositionMethods) list.push_back(scriptMethod(name));
  std::sort(list.begin(), list.end(), [](const Property& a, const Property& b) {
    return std::string_view(a.name) < std::string_view(b.name);
  });
  list.insert(list.begin(), staticScriptMethod("findAll"));
  return list;
}

const ClassRegistry::ClassRegistration registration(kElementJsonFileReferenceClass, properties(),
                                                    makeScript);

}  // namespace

}  // namespace quorvel::binding
