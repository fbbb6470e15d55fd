// @brief The factories that make child objects from paths: `create(parent, path)` for one,
// and the records of a `findAll` for many. Each child holds its own handle to the parent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/call/call_frame.h"
#include "binding/objects/wrapping.h"

namespace quorvel::binding {

// A child record of `Parent` made of what `make(path)` gives (an optional core value from
// which `Record` is built together with the parent handle), or nothing.
template <typename Record, typename Parent, typename Make>
std::optional<Record> makeChild(ParentRef<Parent> parent, std::string_view path, Make&& make) {
  auto core = make(path);
  if (!core) return std::nullopt;
  return Record{std::move(*core), std::move(parent)};
}

// `create(parent, path)`: a new child object, or null when `Make` gives nothing for the path.
template <typename Record, typename Parent, auto Make>
napi_value createChild(napi_env env, napi_callback_info info) {
  return invoke<2>(env, info, [](CallFrame& frame) -> Result<napi_value> {
    QUORVEL_TRY(parent, frame.parent<Parent>(0));
    QUORVEL_TRY(path, frame.string(1));
    return wrapOrNull(frame.env(), makeChild<Record>(std::move(parent), path, Make));
  });
}

// The children `Make` gives for `paths`, in order, each with a new handle to the parent;
// paths that give nothing are left out.
template <typename Record, typename Parent, auto Make>
Result<napi_value> wrapChildren(napi_env env, const ParentRef<Parent>& parent,
                                const std::vector<std::string>& paths) {
  std::vector<Record> records;
  for (const std::string& path : paths) {
    QUORVEL_TRY(handle, parent.share());
    if (auto record = makeChild<Record>(std::move(handle), path, Make)) {
      records.push_back(std::move(*record));
    }
  }
  return wrapAll(env, std::move(records));
}

}  // namespace quorvel::binding
