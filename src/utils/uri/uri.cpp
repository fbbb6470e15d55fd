#include "utils/uri/uri.h"

#include <algorithm>
#include <string>
#include <utility>

#include "utils/uri/path.h"
#include "utils/uri/percent_encode.h"
#include "utils/utf8.h"

namespace quorvel::utils::uri {

namespace {

Url rootFileUrl() {
  return Url::fromFileHref("file:///");
}

// A path that ends in a drive letter ("/C:") names the drive's root.
void appendDriveRootSlash(std::string& path) {
  const std::size_t n = path.size();
  if (n < 3) return;
  const char letter = path[n - 2];
  const bool isLetter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
  if (isLetter && (path[n - 1] == ':' || path[n - 1] == '|')) path.push_back('/');
}

// A path of at most this many bytes that keeps every component is encoded in one pass,
// into room on the stack.
constexpr std::size_t kLongestPathOnStack = 1024;

// The file URL of an absolute path and, when `fsPath` is given, the path that URL stands for:
// decoding the URL's path would give back the kept components joined by '/'. A path that
// keeps every component is the path it stands for. For any other, one pass counts the
// escapes and one writes both texts in place: every kept component but a first one follows
// a '/' of the path, so the path's length plus two bytes per escape and one more is room
// enough.
Url fileUrlOf(std::string_view path, std::string* fsPath) {
  constexpr std::string_view kPrefix = "file://";
  const std::size_t size = path.size();
  // Most paths keep every component: no empty or "." one, so no "//", no "/./" and no '/'
  // or "/." at the end. Those are written in one go, each '/' where it stands.
  const auto keepsNext = [path, size](std::size_t slash) {
    return slash + 1 < size && path[slash + 1] != '/' &&
           !(path[slash + 1] == '.' && (slash + 2 == size || path[slash + 2] == '/'));
  };
  if (size <= kLongestPathOnStack && size > 0 && path[0] == '/') {
    char room[kPrefix.size() + 3 * kLongestPathOnStack];
    kPrefix.copy(room, kPrefix.size());
    char* out = room + kPrefix.size();
    bool keepsAll = true;
    for (std::size_t i = 0; i < size && keepsAll; ++i) {
      const auto byte = static_cast<unsigned char>(path[i]);
      if (byte == '/') {
        keepsAll = keepsNext(i);
        *out++ = '/';
      } else if (!inEncodeSet(byte, EncodeSet::FilePathComponent)) {
        *out++ = path[i];
      } else {
        out = writePercentEncodedByte(out, byte);
      }
    }
    if (keepsAll) {
      if (fsPath != nullptr) {
        fsPath->append(path);
        appendDriveRootSlash(*fsPath);
      }
      return Url::fromFileHref(std::string(room, out));
    }
  }
  std::size_t escapes = 0;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    escapes += byte != '/' && inEncodeSet(byte, EncodeSet::FilePathComponent) ? 1 : 0;
  }
  std::string href(kPrefix.size() + path.size() + 2 * escapes + 1, '\0');
  kPrefix.copy(href.data(), kPrefix.size());
  char* out = href.data() + kPrefix.size();
  const char* const pathStart = out;
  const std::size_t fsStart = fsPath != nullptr ? fsPath->size() : 0;
  if (fsPath != nullptr) fsPath->resize(fsStart + path.size() + 1);
  char* fsOut = fsPath != nullptr ? fsPath->data() + fsStart : nullptr;
  const char* p = path.data();
  const char* const end = p + path.size();
  while (p < end) {
    while (p < end && *p == '/') ++p;
    const char* componentEnd = p;
    while (componentEnd < end && *componentEnd != '/') ++componentEnd;
    const std::size_t length = static_cast<std::size_t>(componentEnd - p);
    if (length != 0 && !(length == 1 && *p == '.')) {
      *out++ = '/';
      out = writePercentEncoded(out, std::string_view(p, length), EncodeSet::FilePathComponent);
      if (fsOut != nullptr) {
        *fsOut++ = '/';
        fsOut = std::copy(p, componentEnd, fsOut);
      }
    }
    p = componentEnd;
  }
  if (out == pathStart) {
    *out++ = '/';
    if (fsOut != nullptr) *fsOut++ = '/';
  }
  href.resize(static_cast<std::size_t>(out - href.data()));
  if (fsPath != nullptr) {
    fsPath->resize(static_cast<std::size_t>(fsOut - fsPath->data()));
    appendDriveRootSlash(*fsPath);
  }
  return Url::fromFileHref(std::move(href));
}

}  // namespace

Uri Uri::parse(std::string_view text) {
  std::optional<Url> url = Url::parse(text);
  if (!url) url = rootFileUrl();
  std::string fsPath;
  if (!toFilePath(*url, fsPath)) fsPath.clear();
  return Uri(std::move(*url), std::move(fsPath));
}

Uri Uri::file(std::string_view text) {
  if (text.empty() || text[0] != '/') return parse(text);
  std::string fsPath;
  fsPath.reserve(text.size() + 1);
  Url url = fileUrlOf(text, &fsPath);
  return Uri(std::move(url), std::move(fsPath));
}

Url Uri::fromFilePath(std::string_view path) {
  return fileUrlOf(path, nullptr);
}

bool Uri::toFilePath(const Url& url, std::string& path) {
  const std::string_view urlPath = url.pathname();
  if (urlPath.empty() || urlPath[0] != '/') return false;
  switch (url.hostKind()) {
    case HostKind::None:
    case HostKind::Empty:
      break;
    case HostKind::Domain:
    case HostKind::Opaque:
      if (url.hostname() != "localhost") return false;
      break;
    case HostKind::IPv4:
    case HostKind::IPv6:
      return false;
  }
  // Decoding segment by segment is decoding the whole: no escape spans a '/'.
  path.clear();
  path.reserve(urlPath.size() + 1);
  appendPercentDecoded(path, urlPath);
  appendDriveRootSlash(path);
  return true;
}

std::string Uri::fsPath() const {
  return utf8::toTextLossy(fsPath_);
}

std::string Uri::basename(const Uri& uri) {
  const std::string_view path = uri.path();
  if (path.empty() || path[0] != '/') return std::string();
  return std::string(path.substr(path.rfind('/') + 1));
}

Uri Uri::dirname(const Uri& uri) {
  const std::optional<std::string> parent = parentPath(uri.fsPath_);
  return file(parent ? utf8::toTextLossy(*parent) : std::string("."));
}

bool Uri::isEqual(const Uri& other) const {
  return componentEqual(fsPath_, other.fsPath_) || url_.href() == other.url_.href();
}

}  // namespace quorvel::utils::uri
