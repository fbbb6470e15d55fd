/*
 * Parses URL text, alone or against a base, into one serialized string with offsets marking its
 * parts. Url::parse trims and repairs the input and hands it to UrlParser, whose head() enters a
 * chain of state methods; these consume input at `p_`, append to the href and record offsets. When
 * head() succeeds the path is written and `next_` tells whether a query or fragment follows;
 * finishPath() and then tail() complete the string. Offsets count from the start of the href, so
 * the parts are written in order. Url::fromFileHref bypasses the parser and sets the offsets of a
 * finished file URL directly.
 */
#include "utils/uri/url.h"

#include <algorithm>
#include <array>

#include "utils/unicode/ascii.h"
#include "utils/uri/percent_encode.h"
#include "utils/utf8.h"

namespace quorvel::utils::uri {

namespace {

constexpr bool isAsciiAlpha(int c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isAsciiDigit(int c) noexcept {
  return c >= '0' && c <= '9';
}
constexpr char toLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

constexpr bool isSchemeCodePoint(char c) noexcept {
  return isAsciiAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
}

// C0 controls and space, trimmed from both ends of the input.
constexpr bool isC0ControlOrSpace(char c) noexcept {
  return static_cast<unsigned char>(c) <= 0x20;
}
constexpr bool isTabOrNewline(char c) noexcept {
  return c == '\t' || c == '\n' || c == '\r';
}

struct SpecialScheme {
  std::string_view name;
  int defaultPort;  // -1 for none
};
// A special scheme makes a backslash count as a slash, requires a host except for "file", and
// drops its default port from the serialization.
constexpr SpecialScheme kSpecialSchemes[] = {{"ftp", 21},    {"file", -1}, {"http", 80},
                                             {"https", 443}, {"ws", 80},   {"wss", 443}};

// Two code points, an ASCII letter and ':' or '|'.
constexpr bool isWindowsDriveLetter(std::string_view s) noexcept {
  return s.size() == 2 && isAsciiAlpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
constexpr bool isNormalizedWindowsDriveLetter(std::string_view s) noexcept {
  return isWindowsDriveLetter(s) && s[1] == ':';
}
// The letter must be the whole text or be followed by a separator: "C:" and "C:/x" match, "C:x"
// does not.
constexpr bool startsWithWindowsDriveLetter(std::string_view s) noexcept {
  if (s.size() < 2 || !isWindowsDriveLetter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char third = s[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (toLower(a[i]) != toLower(b[i])) return false;
  }
  return true;
}

// Segments are classified after encoding, so "%2e" stands for a dot.
bool isSingleDotSegment(std::string_view s) noexcept {
  return s == "." || equalsIgnoringAsciiCase(s, "%2e");
}
bool isDoubleDotSegment(std::string_view s) noexcept {
  return s == ".." || equalsIgnoringAsciiCase(s, ".%2e") || equalsIgnoringAsciiCase(s, "%2e.") ||
         equalsIgnoringAsciiCase(s, "%2e%2e");
}
// A cheap filter before the comparisons; the longest spelling, "%2e%2e", has six bytes.
bool mayBeDotSegment(std::string_view s) noexcept {
  return !s.empty() && s.size() <= 6 && (s[0] == '.' || s[0] == '%');
}

// Bytes the path state must look at: those it encodes and the separators.
constexpr std::array<bool, 256> makePathStops() {
  std::array<bool, 256> stops{};
  for (int c = 0; c < 256; ++c) {
    // '?' and '#' are in the path set and so stop the scan as well; the two slashes are not and
    // have to be added.
    stops[c] = inEncodeSet(static_cast<unsigned char>(c), EncodeSet::Path) || c == '/' || c == '\\';
  }
  return stops;
}
constexpr std::array<bool, 256> kPathStops = makePathStops();

// Bytes the authority state must look at.
constexpr std::array<bool, 256> makeAuthorityStops() {
  std::array<bool, 256> stops{};
  for (char c : std::string_view("/?#\\@[]:")) stops[static_cast<unsigned char>(c)] = true;
  return stops;
}
constexpr std::array<bool, 256> kAuthorityStops = makeAuthorityStops();

}  // namespace

// Runs the basic URL parser's state machine once over the input, writing the serialization
// as it goes: each state appends its component to the href, so no component is ever built
// apart and copied. The states of the standard that only buffer and rewind (authority,
// host, port, file host) are done by scanning ahead to the end of their component instead.
class UrlParser {
 public:
  UrlParser(std::string_view input, const Url* base) : in_(input), base_(base) {}

  std::optional<Url> run() {
    out().reserve(in_.size() + (base_ != nullptr ? base_->href_.size() : 0) + 8);
    if (!head()) return std::nullopt;
    finishPath();
    tail();
    return std::move(url_);
  }

 private:
  // What follows the path. The state that sets Query or Fragment has already moved `p_` past the
  // '?' or '#'.
  enum class Next : unsigned char { End, Query, Fragment };

  std::string& out() noexcept { return url_.href_; }
  // Bytes come back as 0 to 255 and the end as -1, so callers can look ahead without a bounds
  // check and no byte is mistaken for the end.
  [[nodiscard]] int at(std::size_t i) const noexcept {
    return i < in_.size() ? static_cast<unsigned char>(in_[i]) : -1;
  }
  [[nodiscard]] bool isSlash(int c) const noexcept {
    return c == '/' || (url_.special_ && c == '\\');
  }
  [[nodiscard]] bool baseIsFile() const noexcept {
    return base_ != nullptr && base_->scheme() == "file";
  }

  // Everything up to the end of the path.
  bool head() {
    // A run of scheme characters is a scheme only if ':' ends it; "a.b/c" falls through and is
    // read again from its first byte as a relative reference.
    if (isAsciiAlpha(at(0))) {
      std::size_t i = 1;
      while (i < in_.size() && isSchemeCodePoint(in_[i])) ++i;
      if (at(i) == ':') {
        setScheme(in_.substr(0, i));
        p_ = i + 1;
        if (isFile_) return fileState();
        // With a base of the same special scheme, "http:x" is relative to it; without one, `x` is
        // the host.
        if (url_.special_ && base_ != nullptr && base_->scheme() == url_.scheme()) {
          return specialRelativeOrAuthorityState();
        }
        if (url_.special_) return specialAuthoritySlashesState();
        if (at(p_) == '/') {
          ++p_;
          return pathOrAuthorityState();
        }
        return opaquePathState();
      }
    }
    p_ = 0;
    return noSchemeState();
  }

  void setScheme(std::string_view scheme) {
    out().assign(scheme);
    for (char& c : out()) c = toLower(c);
    url_.schemeEnd_ = out().size();
    out().push_back(':');
    const std::string_view lowered = url_.scheme();
    url_.special_ = false;
    defaultPort_ = -1;
    if (lowered.size() <= 5) {
      for (const SpecialScheme& s : kSpecialSchemes) {
        if (s.name == lowered) {
          url_.special_ = true;
          defaultPort_ = s.defaultPort;
          break;
        }
      }
    }
    isFile_ = lowered == "file";
  }

  bool noSchemeState() {
    if (base_ == nullptr) return false;
    // An opaque path has no segments to resolve against, so nothing but a new fragment is
    // accepted.
    if (base_->opaquePath_) {
      if (at(p_) != '#') return false;
      // Same URL as the base but for its fragment.
      url_ = *base_;
      url_.href_.resize(base_->fragmentOrEnd());
      url_.fragmentStart_ = Url::kNone;
      isFile_ = false;
      ++p_;
      next_ = Next::Fragment;
      return true;
    }
    if (!baseIsFile()) return relativeState();
    setScheme("file");
    return fileState();
  }

  bool specialRelativeOrAuthorityState() {
    if (at(p_) == '/' && at(p_ + 1) == '/') {
      p_ += 2;
      return specialAuthorityIgnoreSlashesState();
    }
    return relativeState();
  }

  bool pathOrAuthorityState() {
    if (at(p_) == '/') {
      ++p_;
      return authorityState();
    }
    noAuthority();
    beginPath();
    return pathState();
  }

  bool relativeState() {
    setScheme(base_->scheme());
    const int c = at(p_);
    if (isSlash(c)) {
      ++p_;
      return relativeSlashState();
    }
    copyBaseAuthority();
    beginPath();
    out().append(base_->pathname());
    return afterBasePath(c, /*startsWithDriveLetter=*/false);
  }

  // What follows once the base's path is copied: a query or fragment of the input, or a path
  // relative to the base's.
  bool afterBasePath(int c, bool startsWithDriveLetter) {
    if (c == '?') {
      ++p_;
      next_ = Next::Query;
      return true;
    }
    // An empty input or a bare fragment keeps the base's query; a path, further down, drops it.
    copyBaseQuery_ = true;
    if (c == '#') {
      ++p_;
      next_ = Next::Fragment;
      return true;
    }
    if (c == -1) return true;
    copyBaseQuery_ = false;
    if (startsWithDriveLetter) {
      out().resize(url_.pathStart_);
    } else {
      // The base's last segment gives way to the input: "c" against "/a/b" leaves "/a", and
      // pathState() makes it "/a/c".
      shortenPath();
    }
    return pathState();
  }

  bool relativeSlashState() {
    const int c = at(p_);
    if (url_.special_ && (c == '/' || c == '\\')) {
      ++p_;
      return specialAuthorityIgnoreSlashesState();
    }
    if (c == '/') {
      ++p_;
      return authorityState();
    }
    copyBaseAuthority();
    beginPath();
    return pathState();
  }

  bool specialAuthoritySlashesState() {
    if (at(p_) == '/' && at(p_ + 1) == '/') p_ += 2;
    return specialAuthorityIgnoreSlashesState();
  }

  bool specialAuthorityIgnoreSlashesState() {
    while (at(p_) == '/' || at(p_) == '\\') ++p_;
    return authorityState();
  }

  // The authority state, then the host and port states, over the whole authority at once.
  bool authorityState() {
    out().append("//");
    // One pass finds the end of the authority, its last '@' and the first ':' after that '@'
    // outside brackets (where the port begins).
    std::size_t end = p_;
    std::size_t atSign = std::string_view::npos;
    std::size_t colon = std::string_view::npos;
    bool insideBrackets = false;
    for (; end < in_.size(); ++end) {
      const char c = in_[end];
      if (!kAuthorityStops[static_cast<unsigned char>(c)]) continue;
      if (c == '/' || c == '?' || c == '#' || (c == '\\' && url_.special_)) break;
      // Another '@' shows that everything before it was credentials, so a colon or bracket seen
      // there no longer counts. In "a@b:c@h:8" the user name becomes "a%40b", the password "c",
      // the host "h" and the port 8.
      if (c == '@') {
        atSign = end;
        colon = std::string_view::npos;
        insideBrackets = false;
      } else if (c == '[') {
        insideBrackets = true;
      } else if (c == ']') {
        insideBrackets = false;
      } else if (c == ':' && !insideBrackets && colon == std::string_view::npos) {
        colon = end;
      }
    }
    const std::size_t userinfoStart = out().size();
    if (atSign != std::string_view::npos) {
      // Every '@' but the last and every ':' but the first belong to the credentials.
      const std::string_view userinfo = in_.substr(p_, atSign - p_);
      const std::size_t separator = userinfo.find(':');
      appendPercentEncoded(out(), userinfo.substr(0, separator), EncodeSet::Userinfo);
      url_.usernameEnd_ = out().size();
      // An empty password leaves no ':' and fully empty credentials leave no '@': "u:@h" gives
      // "u@h", and ":@h" gives "h".
      if (separator != std::string_view::npos && separator + 1 < userinfo.size()) {
        out().push_back(':');
        appendPercentEncoded(out(), userinfo.substr(separator + 1), EncodeSet::Userinfo);
      }
      if (out().size() != userinfoStart) out().push_back('@');
      if (atSign + 1 == end) return false;
      p_ = atSign + 1;
    } else {
      // Without credentials the user name is empty and ends where the host starts, which is how
      // password() knows there is none.
      url_.usernameEnd_ = out().size();
    }
    url_.hostStart_ = out().size();

    const std::string_view host =
        in_.substr(p_, (colon != std::string_view::npos ? colon : end) - p_);
    if (host.empty() && (colon != std::string_view::npos || url_.special_)) return false;
    const std::optional<HostKind> kind = parseHost(host, !url_.special_, out());
    if (!kind) return false;
    url_.hostKind_ = *kind;
    // Recorded before the port is written, whereas `authorityEnd_` is set after it, so the text
    // between the two is the port with its ':'.
    url_.hostEnd_ = out().size();
    if (colon != std::string_view::npos && !portState(in_.substr(colon + 1, end - colon - 1))) {
      return false;
    }
    url_.authorityEnd_ = out().size();
    p_ = end;
    return pathStartState();
  }

  bool portState(std::string_view digits) {
    std::uint32_t port = 0;
    for (char c : digits) {
      if (!isAsciiDigit(c)) return false;
      port = port * 10 + static_cast<std::uint32_t>(c - '0');
      // Testing after each digit keeps `port` at 655359 or less, so it cannot wrap however long
      // the text is; leading zeros pass.
      if (port > 65535) return false;
    }
    if (digits.empty() || static_cast<int>(port) == defaultPort_) return true;
    url_.port_ = port;
    out().push_back(':');
    const std::size_t start = out().size();
    // Digits come out lowest first, 8080 as "0808", and are then reversed; the do loop writes "0"
    // for port 0.
    do {
      out().push_back(static_cast<char>('0' + port % 10));
      port /= 10;
    } while (port != 0);
    std::reverse(out().begin() + static_cast<std::ptrdiff_t>(start), out().end());
    return true;
  }

  bool fileState() {
    const int c = at(p_);
    if (c == '/' || c == '\\') {
      ++p_;
      return fileSlashState();
    }
    if (baseIsFile()) {
      copyBaseHost();
      beginPath();
      out().append(base_->pathname());
      return afterBasePath(c, startsWithWindowsDriveLetter(in_.substr(p_)));
    }
    emptyHost();
    beginPath();
    return pathState();
  }

  bool fileSlashState() {
    const int c = at(p_);
    if (c == '/' || c == '\\') {
      ++p_;
      return fileHostState();
    }
    if (baseIsFile()) {
      copyBaseHost();
      beginPath();
      if (!startsWithWindowsDriveLetter(in_.substr(p_))) {
        const std::string_view basePath = base_->pathname();
        const std::string_view first =
            basePath.empty() ? basePath : basePath.substr(1, basePath.find('/', 1) - 1);
        if (isNormalizedWindowsDriveLetter(first)) {
          out().push_back('/');
          out().append(first);
        }
      }
    } else {
      emptyHost();
      beginPath();
    }
    return pathState();
  }

  bool fileHostState() {
    std::size_t end = p_;
    while (end < in_.size() && in_[end] != '/' && in_[end] != '\\' && in_[end] != '?' &&
           in_[end] != '#') {
      ++end;
    }
    const std::string_view buffer = in_.substr(p_, end - p_);
    if (isWindowsDriveLetter(buffer)) {
      // Not a host: the drive letter starts the path.
      emptyHost();
      beginPath();
      return pathState();
    }
    emptyHost();
    if (!buffer.empty()) {
      const std::optional<HostKind> kind = parseHost(buffer, false, out());
      if (!kind) return false;
      if (std::string_view(out()).substr(url_.hostStart_) == "localhost") {
        out().resize(url_.hostStart_);
      } else {
        url_.hostKind_ = *kind;
      }
      url_.hostEnd_ = url_.authorityEnd_ = out().size();
    }
    p_ = end;
    return pathStartState();
  }

  bool pathStartState() {
    beginPath();
    const int c = at(p_);
    if (url_.special_) {
      if (c == '/' || c == '\\') ++p_;
      return pathState();
    }
    if (c == '?' || c == '#') {
      ++p_;
      next_ = c == '?' ? Next::Query : Next::Fragment;
      return true;
    }
    if (c == -1) return true;
    if (c == '/') ++p_;
    return pathState();
  }

  // Path segments from here to a query, fragment or the end, each written as "/" and its
  // percent-encoded text and taken back when it turns out to be "." or "..".
  bool pathState() {
    if (!copyPlainPath()) parsePathSegments();
    const int c = at(p_);
    if (c == '?' || c == '#') {
      ++p_;
      next_ = c == '?' ? Next::Query : Next::Fragment;
    }
    return true;
  }

  // The common path (nothing to encode, no backslash, no dot segment, no drive letter) is
  // copied as it stands. Returns false, having written nothing, for any other path.
  bool copyPlainPath() {
    // Only the first segment of a file path can be a drive letter, and its '|' would have to
    // become ':'.
    if (isFile_ && out().size() == url_.pathStart_ && (at(p_ + 1) == ':' || at(p_ + 1) == '|')) {
      return false;
    }
    std::size_t end = p_;
    bool segmentStart = true;
    for (; end < in_.size(); ++end) {
      const auto c = static_cast<unsigned char>(in_[end]);
      if (segmentStart && (c == '.' || c == '%')) return false;
      segmentStart = c == '/';
      if (!kPathStops[c] || c == '/' || (c == '\\' && !url_.special_)) continue;
      if (c == '?' || c == '#') break;
      return false;
    }
    out().push_back('/');
    out().append(in_.data() + p_, end - p_);
    p_ = end;
    return true;
  }

  void parsePathSegments() {
    for (;;) {
      const std::size_t segmentStart = out().size();
      out().push_back('/');
      // One pass that both finds the end of the segment and encodes it.
      std::size_t run = p_;
      std::size_t end = p_;
      for (; end < in_.size(); ++end) {
        const auto c = static_cast<unsigned char>(in_[end]);
        if (!kPathStops[c]) continue;
        if (c == '/' || c == '?' || c == '#' || (c == '\\' && url_.special_)) break;
        if (c == '\\') continue;
        out().append(in_.data() + run, end - run);
        appendPercentEncodedByte(out(), c);
        run = end + 1;
      }
      out().append(in_.data() + run, end - run);
      const bool slash = isSlash(at(end));
      const std::string_view segment = std::string_view(out()).substr(segmentStart + 1);
      if (mayBeDotSegment(segment) && isDoubleDotSegment(segment)) {
        // First ".." itself goes, then the segment before it. At the end of the path a '/'
        // remains: "/a/b/.." gives "/a/", while "/a/b/../c" gives "/a/c".
        out().resize(segmentStart);
        shortenPath();
        if (!slash) out().push_back('/');
      } else if (mayBeDotSegment(segment) && isSingleDotSegment(segment)) {
        out().resize(segmentStart);
        if (!slash) out().push_back('/');
      } else if (isFile_ && segmentStart == url_.pathStart_ && isWindowsDriveLetter(segment)) {
        // The segment's text follows its '/', so the second character of the drive letter is at
        // offset 2 and "/C|" becomes "/C:".
        out()[segmentStart + 2] = ':';
      }
      p_ = end;
      if (!slash) break;
      // After a final slash the loop runs once more and writes the '/' of an empty last segment,
      // so "/a/" keeps its end.
      ++p_;
    }
  }

  bool opaquePathState() {
    noAuthority();
    beginPath();
    // Stops finishPath() from adding "/.", and makes a reference resolved against this URL fail if
    // it has no scheme and is not just a fragment.
    url_.opaquePath_ = true;
    std::size_t end = p_;
    while (end < in_.size() && in_[end] != '?' && in_[end] != '#') ++end;
    std::string_view path = in_.substr(p_, end - p_);
    // A space just before the query or fragment is encoded, so that it survives.
    const bool encodeLastSpace = end < in_.size() && !path.empty() && path.back() == ' ';
    if (encodeLastSpace) path.remove_suffix(1);
    appendPercentEncoded(out(), path, EncodeSet::C0Control);
    if (encodeLastSpace) out().append("%20");
    p_ = end;
    if (end < in_.size()) {
      next_ = in_[end] == '?' ? Next::Query : Next::Fragment;
      ++p_;
    }
    return true;
  }

  // Removes the last path segment, except a file URL's lone drive letter.
  void shortenPath() {
    const std::string_view path = std::string_view(out()).substr(url_.pathStart_);
    if (isFile_ && path.size() == 3 && isNormalizedWindowsDriveLetter(path.substr(1))) return;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) out().resize(url_.pathStart_ + slash);
  }

  // Puts the offsets at one point, so that credentials, host and port are empty ranges; called
  // after the "//" if there is one.
  void noAuthority() {
    const std::size_t here = out().size();
    url_.usernameEnd_ = url_.hostStart_ = url_.hostEnd_ = url_.authorityEnd_ = here;
    url_.hostKind_ = HostKind::None;
  }

  void emptyHost() {
    out().append("//");
    noAuthority();
    url_.hostKind_ = HostKind::Empty;
  }

  // Has to come before the first path byte: shortenPath(), the drive letter tests and finishPath()
  // measure from here.
  void beginPath() { url_.pathStart_ = out().size(); }

  // The base's credentials, host and port; the schemes are the same.
  void copyBaseAuthority() {
    const Url& base = *base_;
    // Starts behind the scheme's ':', so the "//" comes along; a base without an authority
    // contributes nothing.
    const std::size_t from = base.schemeEnd_ + 1;
    const std::size_t to = out().size();
    out().append(base.href_, from, base.authorityEnd_ - from);
    url_.usernameEnd_ = base.usernameEnd_ - from + to;
    url_.hostStart_ = base.hostStart_ - from + to;
    url_.hostEnd_ = base.hostEnd_ - from + to;
    url_.authorityEnd_ = out().size();
    url_.hostKind_ = base.hostKind_;
    url_.port_ = base.port_;
  }

  // The host of a file base (file URLs have neither credentials nor port).
  void copyBaseHost() {
    emptyHost();
    out().append(base_->hostname());
    url_.hostEnd_ = url_.authorityEnd_ = out().size();
    url_.hostKind_ = base_->hostKind_;
  }

  // A path that would begin with an empty segment when there is no host gets "/." before
  // it, so that the serialization does not read as an authority.
  void finishPath() {
    if (url_.hostKind_ != HostKind::None || url_.opaquePath_) return;
    if (std::string_view(out()).substr(url_.pathStart_).starts_with("//")) {
      // "x:/.//y" has the path "//y", and written bare its `y` would read as a host. `pathStart_`
      // moves past the "/.", which is therefore not part of the path. Query and fragment are not
      // written yet, so their offsets need no shift.
      out().insert(url_.pathStart_, "/.");
      url_.pathStart_ += 2;
    }
  }

  void tail() {
    // The range starts at the base's '?' and stops before its '#', so the base's fragment is not
    // inherited.
    if (copyBaseQuery_ && base_->hasQuery()) {
      url_.queryStart_ = out().size();
      out().append(base_->href_, base_->queryStart_, base_->fragmentOrEnd() - base_->queryStart_);
    }
    if (next_ == Next::Query) {
      url_.queryStart_ = out().size();
      out().push_back('?');
      std::size_t end = in_.find('#', p_);
      if (end == std::string_view::npos) end = in_.size();
      appendPercentEncoded(out(), in_.substr(p_, end - p_),
                           url_.special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
      // Without a '#' this lies one past the end of the input, but then `next_` stays Query and
      // `p_` is not read again.
      p_ = end + 1;
      if (end < in_.size()) next_ = Next::Fragment;
    }
    if (next_ == Next::Fragment) {
      url_.fragmentStart_ = out().size();
      out().push_back('#');
      appendPercentEncoded(out(), in_.substr(p_), EncodeSet::Fragment);
    }
  }

  std::string_view in_;
  std::size_t p_ = 0;
  const Url* base_;
  Url url_;
  int defaultPort_ = -1;
  bool isFile_ = false;
  // Ends up true only when the input has neither a path nor a query of its own; `base_` is then
  // not null.
  bool copyBaseQuery_ = false;
  Next next_ = Next::End;
};

std::optional<Url> Url::parse(std::string_view input, const Url* base) {
  while (!input.empty() && isC0ControlOrSpace(input.front())) input.remove_prefix(1);
  while (!input.empty() && isC0ControlOrSpace(input.back())) input.remove_suffix(1);
  std::string cleaned;
  const auto contains = [&input](char c) {
    return std::memchr(input.data(), c, input.size()) != nullptr;
  };
  if (!input.empty() && (contains('\t') || contains('\n') || contains('\r'))) {
    cleaned.reserve(input.size());
    for (char c : input) {
      if (!isTabOrNewline(c)) cleaned.push_back(c);
    }
    input = cleaned;
  }
  // Runs after the removal, because dropping a newline can join the halves of a UTF-8 sequence,
  // such as C3 and A9, into a valid one.
  if (!unicode::isAscii(input) && !utf8::isValid(input)) {
    cleaned = utf8::toTextLossy(input);
    input = cleaned;
  }
  return UrlParser(input, base).run();
}

Url Url::fromFileHref(std::string href) {
  Url url;
  url.href_ = std::move(href);
  url.schemeEnd_ = 4;
  url.usernameEnd_ = url.hostStart_ = url.hostEnd_ = url.authorityEnd_ = url.pathStart_ = 7;
  url.hostKind_ = HostKind::Empty;
  url.special_ = true;
  return url;
}

std::string_view Url::username() const noexcept {
  // Without an authority there is no "//" for the 3 to step over, and the range would run
  // backwards.
  return hostKind_ == HostKind::None ? std::string_view() : slice(schemeEnd_ + 3, usernameEnd_);
}

std::string_view Url::password() const noexcept {
  return hostStart_ > usernameEnd_ + 1 ? slice(usernameEnd_ + 1, hostStart_ - 1)
                                       : std::string_view();
}

}  // namespace quorvel::utils::uri
