// The JavaScript `ElementJsonFileReference` class: one named entry of an element JSON file,
// with its texts, code-point positions and both reference forms.
#include "references/element_json_file_reference.h"
#include "binding/class_registry.h"
#include "binding/classes/element_json_file.h"
#include "binding/frame.h"

namespace quorvel::binding {

namespace {

using references::ElementReferenceEntry;
using references::ElementReferenceTexts;

struct ElementJsonFileReferenceRecord {
  static constexpr const ClassInfo& kClass = kElementJsonFileReferenceClass;
  // The file's text as findAll parsed it, shared by every reference found in it; the entry
  // says where its texts lie in it. A reload of the file swaps in a new text and leaves
  // this one as it was.
  std::shared_ptr<const std::string> text;
  ElementReferenceEntry entry;
  ParentRef<ElementJsonFileRecord> elementJsonFile;
};
// A host may hold a million of these. The allocator serves 56 bytes from a 64-byte chunk and
// 57 from an 80-byte one, so growing past this costs a quarter more per reference.
static_assert(sizeof(ElementJsonFileReferenceRecord) <= 56);

napi_value findAll(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(file, frame.parent<ElementJsonFileRecord>(0));
    // The share keeps the parser alive for the parse whatever becomes of the file record.
    const auto parser = file.record().file.parser;
    const std::shared_ptr<const std::string> text = file.record().file.content;
    std::vector<ElementReferenceEntry> entries = references::findElementReferences(*parser, *text);
    std::vector<ElementJsonFileReferenceRecord> records;
    records.reserve(entries.size());
    for (const ElementReferenceEntry& entry : entries) {
      QUORVEL_TRY(handle, file.share());
      records.push_back({text, entry, std::move(handle)});
    }
    return wrapAll(frame.env(), std::move(records));
  });
}

template <auto Text>
napi_value textGetter(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<ElementJsonFileReferenceRecord>());
    return fromString(frame.env(), Text(self->entry.textsIn(*self->text)));
  });
}

template <auto Position>
napi_value positionGetter(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<ElementJsonFileReferenceRecord>());
    return fromUint32(frame.env(), Position(self->entry, *self->text));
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

const ClassRegistry::ClassRegistration registration(
    kElementJsonFileReferenceClass,
    {
        staticMethod("findAll", findAll),
        method("getElementJsonFile", getParentOf<ElementJsonFileReferenceRecord,
                                                 &ElementJsonFileReferenceRecord::elementJsonFile>),
        method("getElementType", textGetter<elementType>),
        method("getFullElementType", textGetter<fullElementType>),
        method("getNameEnd", positionGetter<nameEnd>),
        method("getNameFullText", textGetter<nameFullText>),
        method("getNameStart", positionGetter<nameStart>),
        method("getNameText", textGetter<nameText>),
        method("getValueEnd", positionGetter<valueEnd>),
        method("getValueFullText", textGetter<valueFullText>),
        method("getValueStart", positionGetter<valueStart>),
        method("getValueText", textGetter<valueText>),
        method("toEtsFormat", textGetter<etsFormat>),
        method("toJsonFormat", textGetter<jsonFormat>),
    });

}  // namespace

}  // namespace quorvel::binding
