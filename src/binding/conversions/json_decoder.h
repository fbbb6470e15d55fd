// @brief JSON results built by JavaScript. Defining members through Node-API costs a call
// per value; instead the native side writes the whole value as one flat tape (numbers in a
// typed array, texts in two strings) and a small function compiled once per environment
// builds the objects and arrays from it, in code the engine optimises.
#pragma once

#include <node_api.h>

#include <optional>
#include <string_view>

#include "binding/call/failure.h"
#include "utils/json/json5_error.h"
#include "utils/json/json_document.h"
#include "utils/json/json_value.h"

namespace quorvel::binding {

// Compiles the decoder for this environment into the thread's scratch (thread_scratch.h),
// replacing one an earlier load made. When it cannot be compiled, decodeJson reports that and
// callers convert value by value.
void installJsonDecoder(napi_env env);

// The JavaScript value of `json`, or nullptr in the result when no decoder is installed or
// the texts would not fit in one string each. `census`, when given, is that of the text
// `json` was read from as a whole (JsonDocument::census).
Result<napi_value> decodeJson(napi_env env, const utils::json::JsonValue& json,
                              const utils::json::JsonCensus* census = nullptr);

// The JavaScript value of the JSON5 `text`, as fromJson would make it from parseJson5's
// tree, read without building the tree when the decoder is installed. When the text is not
// JSON5, sets `error` to parseJson5's error and gives nullptr.
Result<napi_value> fromJson5(napi_env env, std::string_view text,
                             std::optional<utils::json::Json5Error>& error);

}  // namespace quorvel::binding
