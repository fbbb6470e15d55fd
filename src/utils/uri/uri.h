// @brief The value with which every object names its file or directory: a parsed WHATWG
// URL plus the file-system path it stands for, worked out once when the value is made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "utils/uri/url.h"

namespace quorvel::utils::uri {

class Uri {
 public:
  // From a URL string; text that is not a URL gives "file:///". Never fails.
  static Uri parse(std::string_view text);
  // Text beginning with '/' is a file-system path, anything else is read as a URL;
  // unreadable text gives "file:///". Never fails.
  static Uri file(std::string_view text);

  [[nodiscard]] const Url& url() const noexcept { return url_; }
  // The file-system path as bytes (not necessarily UTF-8); empty when the URL has none.
  [[nodiscard]] const std::string& fsPathBytes() const noexcept { return fsPath_; }
  // The file-system path as text, each maximal invalid UTF-8 subpart replaced by U+FFFD.
  [[nodiscard]] std::string fsPath() const;

  [[nodiscard]] std::string_view scheme() const noexcept { return url_.scheme(); }
  [[nodiscard]] std::string_view username() const noexcept { return url_.username(); }
  [[nodiscard]] std::string_view password() const noexcept { return url_.password(); }
  // Serialized host; "" when absent or empty.
  [[nodiscard]] std::string_view host() const noexcept { return url_.hostname(); }
  // 0 when the URL has no port.
  [[nodiscard]] std::uint32_t port() const noexcept { return url_.portNumber(); }
  [[nodiscard]] std::string_view path() const noexcept { return url_.pathname(); }
  // Without the leading '?' / '#'; "" when absent.
  [[nodiscard]] std::string_view query() const noexcept { return url_.query(); }
  [[nodiscard]] std::string_view fragment() const noexcept { return url_.fragment(); }
  [[nodiscard]] const std::string& toString() const noexcept { return url_.href(); }

  // The last segment of the URL path, still percent-encoded; "" for an opaque or empty
  // path and for a path ending in '/'.
  [[nodiscard]] static std::string basename(const Uri& uri);
  // A file URI for the lexical parent of the file-system path; "file:///" when there is none.
  [[nodiscard]] static Uri dirname(const Uri& uri);
  // Component-equal file-system paths, or else byte-identical serializations.
  [[nodiscard]] bool isEqual(const Uri& other) const;

  // The file URL of an absolute path (non-empty, beginning with '/'); built directly,
  // not through the URL parser.
  [[nodiscard]] static Url fromFilePath(std::string_view path);
  // The file-system path a URL stands for, or false when it has none.
  [[nodiscard]] static bool toFilePath(const Url& url, std::string& path);

 private:
  Uri(Url url, std::string fsPath) : url_(std::move(url)), fsPath_(std::move(fsPath)) {}

  Url url_;
  std::string fsPath_;
};

}  // namespace quorvel::utils::uri
