// @brief The core of an element JSON file: its text as last read. The reference walk parses
// that text on a parser of its own for each walk (references/element_json_file_reference.h),
// so the record keeps none.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/fs/file_system.h"

namespace quorvel::files {

struct ElementJsonFile {
  // The whole file as last read; empty when it could not be read as UTF-8 text. Never
  // changed in place: a reload puts a new text here, so whoever shares the old one (the
  // references found in it) keeps it as it was. Never null.
  std::shared_ptr<const utils::fs::FileText> content;
  // How the read that gave `content` went: why it is empty, when it is.
  utils::fs::TextRead contentRead = utils::fs::TextRead::Read;

  // A record for `fsPath` when it ends in exactly ".json" and names a regular file
  // (links followed). Its content is empty when the file is unreadable or not UTF-8.
  [[nodiscard]] static std::optional<ElementJsonFile> fromPath(std::string_view fsPath);
  // The same for a path that a listing gave as a regular file (links not followed): the read
  // itself tells when it has become something else since, so no test goes before it.
  [[nodiscard]] static std::optional<ElementJsonFile> fromListedPath(std::string_view fsPath);

  // Replaces `content` with a fresh read of `fsPath`; makes no other test.
  void reload(const std::string& fsPath);
};

// Paths of the candidate element files in `dirFsPath`, in listing order: entries that are
// regular files themselves (links not followed) whose extension is exactly "json". Each
// path is made text, with U+FFFD for bytes that are not UTF-8. Empty when the directory
// cannot be listed.
[[nodiscard]] std::vector<std::string> listElementJsonFiles(const std::string& dirFsPath);

}  // namespace quorvel::files
