#include "binding/classes/element_json_file.h"

#include "binding/classes/uri.h"
#include "binding/conversions/json_decoder.h"
#include "binding/objects/class_registry.h"
#include "utils/json/strict_json_check.h"

namespace quorvel::binding {

namespace {

using utils::uri::Uri;

// `listed` when a listing of the directory gave the path as a regular file.
std::optional<ElementJsonFileRecord> fromPath(ParentRef<ElementDirectoryRecord> parent,
                                              std::string_view path, bool listed = false) {
  Uri uri = Uri::file(path);
  auto file = listed ? files::ElementJsonFile::fromListedPath(uri.fsPathBytes())
                     : files::ElementJsonFile::fromPath(uri.fsPathBytes());
  if (!file) return std::nullopt;
  return ElementJsonFileRecord{std::move(*file), std::move(uri), std::move(parent)};
}

napi_value create(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(directory, frame.parent<ElementDirectoryRecord>(0));
    QUORVEL_TRY(path, frame.string(1));
    return wrapOrNull(frame.env(), fromPath(std::move(directory), path));
  });
}

napi_value findAll(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(directory, frame.parent<ElementDirectoryRecord>(0));
    std::vector<ElementJsonFileRecord> records;
    for (const std::string& path :
         files::listElementJsonFiles(directory.record().uri.fsPathBytes())) {
      QUORVEL_TRY(handle, directory.share());
      if (auto record = fromPath(std::move(handle), path, true)) {
        records.push_back(std::move(*record));
      }
    }
    return wrapAll(frame.env(), std::move(records));
  });
}

napi_value getContent(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<ElementJsonFileRecord>());
    return fromString(frame.env(), *self->file.content);
  });
}

// Why a read gave no text, for the file's name to go before.
std::string_view emptyBecause(utils::fs::TextRead read) {
  switch (read) {
    case utils::fs::TextRead::NotUtf8:
      return "not UTF-8 text";
    case utils::fs::TextRead::NotRegularFile:
      return "not a regular file";
    case utils::fs::TextRead::Unreadable:
      return "could not be read";
    case utils::fs::TextRead::Read:
      break;
  }
  return {};
}

// Every call reads the text afresh; text that is not JSON5 is an error naming where, and no
// text at all one saying why the file gave none.
napi_value parse(napi_env env, napi_callback_info info) {
  return invoke<0>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(self, frame.self<ElementJsonFileRecord>());
    if (const std::string_view why = emptyBecause(self->file.contentRead); !why.empty()) {
      return fail(napi_generic_failure,
                  "Failed to parse " + self->uri.fsPath() + ": " + std::string(why));
    }
    std::optional<utils::json::Json5Error> error;
    QUORVEL_TRY(value, fromJson5(frame.env(), *self->file.content, error));
    if (error) {
      return fail(napi_generic_failure, "Failed to parse " + self->uri.fsPath() + ":" +
                                            std::to_string(error->line) + ":" +
                                            std::to_string(error->column) + ": " + error->message);
    }
    return value;
  });
}

// What one pass over a file's text as last read tells the package's own command-line tool, as
// bits: 1, parse() surely succeeds on it (without the bit, only parse() can tell); 2, it holds
// characters beyond the Basic Multilingual Plane; 4, it holds a carriage return. Not a method
// of the class, whose results it must not change, and not part of the typed interface.
napi_value elementTextFacts(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(file, frame.record<ElementJsonFileRecord>(0));
    // A text is kept only once its read found it UTF-8.
    const utils::json::StrictJsonFacts facts =
        utils::json::strictJsonFacts(*file->file.content, utils::utf8::Text::WellFormed);
    return fromUint32(frame.env(), (facts.readerTakes ? 1U : 0U) | (facts.beyondBmp ? 2U : 0U) |
                                       (facts.carriageReturn ? 4U : 0U));
  });
}

Result<napi_value> createElementTextFacts(napi_env env) {
  napi_value function = nullptr;
  const napi_status status = napi_create_function(env, "elementTextFacts", NAPI_AUTO_LENGTH,
                                                  elementTextFacts, nullptr, &function);
  if (status != napi_ok) return fail(status, "Failed to create napi Function");
  return function;
}

napi_value reload(napi_env env, napi_callback_info info) {
  return invoke<1>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(file, frame.record<ElementJsonFileRecord>(0));
    file->file.reload(file->uri.fsPathBytes());
    return undefinedValue(frame.env());
  });
}

const ClassRegistry::ClassRegistration registration(
    kElementJsonFileClass,
    {
        staticMethod("create", create),
        staticMethod("findAll", findAll),
        method("getContent", getContent),
        method("getElementDirectory",
               getParentOf<ElementJsonFileRecord, &ElementJsonFileRecord::elementDirectory>),
        method("getUri", getUriOf<ElementJsonFileRecord>),
        method("parse", parse),
        staticMethod("reload", reload),
    });

const ClassRegistry::ExportRegistration elementTextFactsExport("_elementTextFacts",
                                                               createElementTextFacts,
                                                               ExportVisibility::ToolsOnly);

}  // namespace

}  // namespace quorvel::binding
