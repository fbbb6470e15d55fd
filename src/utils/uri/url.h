// @brief A parsed WHATWG URL record. The record is its serialization (href) plus the offsets
// of each component in it, so every getter is a slice of one string. The views a getter
// returns stay valid while the Url lives and is not assigned to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "utils/uri/host.h"

namespace quorvel::utils::uri {

class Url {
 public:
  // The basic URL parser of the URL Standard (UTF-8, no state override), with an optional
  // base URL against which relative references resolve. Nothing on failure. Input that is
  // not valid UTF-8 is read with each invalid sequence as U+FFFD.
  [[nodiscard]] static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

  // A file URL with an empty host, no query and no fragment, from its serialization: "file://"
  // then a path that begins with '/' and holds only bytes the path percent-encode set leaves
  // alone. Nothing is checked.
  [[nodiscard]] static Url fromFileHref(std::string href);

  // Without the colon.
  [[nodiscard]] std::string_view scheme() const noexcept { return slice(0, schemeEnd_); }
  [[nodiscard]] std::string_view username() const noexcept;
  [[nodiscard]] std::string_view password() const noexcept;
  // The serialized host ("" when absent or empty); an IPv6 address in brackets.
  [[nodiscard]] std::string_view hostname() const noexcept { return slice(hostStart_, hostEnd_); }
  [[nodiscard]] HostKind hostKind() const noexcept { return hostKind_; }
  // 0 when the URL has no port.
  [[nodiscard]] std::uint32_t portNumber() const noexcept { return port_; }
  // The serialized path: an opaque path as it is, otherwise "/" before each segment.
  [[nodiscard]] std::string_view pathname() const noexcept {
    return slice(pathStart_, queryStart_ != kNone ? queryStart_ : fragmentOrEnd());
  }
  [[nodiscard]] bool hasOpaquePath() const noexcept { return opaquePath_; }
  [[nodiscard]] bool hasQuery() const noexcept { return queryStart_ != kNone; }
  // Without the '?'; "" when absent.
  [[nodiscard]] std::string_view query() const noexcept {
    return hasQuery() ? slice(queryStart_ + 1, fragmentOrEnd()) : std::string_view();
  }
  [[nodiscard]] bool hasFragment() const noexcept { return fragmentStart_ != kNone; }
  // Without the '#'; "" when absent.
  [[nodiscard]] std::string_view fragment() const noexcept {
    return hasFragment() ? slice(fragmentStart_ + 1, href_.size()) : std::string_view();
  }
  [[nodiscard]] bool isSpecial() const noexcept { return special_; }
  [[nodiscard]] const std::string& href() const noexcept { return href_; }

 private:
  friend class UrlParser;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  Url() = default;
  [[nodiscard]] std::string_view slice(std::size_t from, std::size_t to) const noexcept {
    return std::string_view(href_).substr(from, to - from);
  }
  [[nodiscard]] std::size_t fragmentOrEnd() const noexcept {
    return fragmentStart_ != kNone ? fragmentStart_ : href_.size();
  }

  // href_ = scheme ":" ["//" [username [":" password] "@"] host [":" port]] ["/."] path
  //         ["?" query] ["#" fragment]
  std::string href_;
  std::size_t schemeEnd_ = 0;    // the ':' after the scheme
  std::size_t usernameEnd_ = 0;  // a ':' before the password follows when there is one
  std::size_t hostStart_ = 0;    // just after '@' when there are credentials
  std::size_t hostEnd_ = 0;
  std::size_t authorityEnd_ = 0;  // after the port; "/." may follow when there is no host
  std::size_t pathStart_ = 0;
  std::size_t queryStart_ = kNone;     // the '?'
  std::size_t fragmentStart_ = kNone;  // the '#'
  std::uint32_t port_ = 0;
  HostKind hostKind_ = HostKind::None;
  bool opaquePath_ = false;
  bool special_ = false;
};

}  // namespace quorvel::utils::uri
