#include "utils/uri/uri.h"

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

// Whether `path` (beginning with '/') is already its own serialized URL path: nothing to
// encode, no empty or "." component, no trailing '/'.
bool isPlainAbsolutePath(std::string_view path) {
  if (path.back() == '/') return false;
  bool componentStart = false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c == '/') {
      if (componentStart) return false;
      componentStart = true;
      continue;
    }
    if (inEncodeSet(c, EncodeSet::FilePathComponent)) return false;
    if (componentStart && c == '.' && (i + 1 == path.size() || path[i + 1] == '/')) return false;
    componentStart = false;
  }
  return true;
}

// The file URL of an absolute path and, when `fsPath` is given, the path that URL stands for,
// in one pass: decoding the URL's path would give back the components joined by '/'.
Url fileUrlOf(std::string_view path, std::string* fsPath) {
  std::string href;
  if (isPlainAbsolutePath(path)) {
    href.reserve(7 + path.size());
    href.append("file://");
    href.append(path);
    if (fsPath != nullptr) {
      fsPath->append(path);
      appendDriveRootSlash(*fsPath);
    }
    return Url::fromFileHref(std::move(href));
  }
  href.reserve(8 + path.size() + path.size() / 4);
  href.append("file://");
  const std::size_t pathStart = href.size();
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(i, end - i);
    if (!component.empty() && component != ".") {
      href.push_back('/');
      appendPercentEncoded(href, component, EncodeSet::FilePathComponent);
      if (fsPath != nullptr) {
        fsPath->push_back('/');
        fsPath->append(component);
      }
    }
    i = end;
  }
  if (href.size() == pathStart) {
    href.push_back('/');
    if (fsPath != nullptr) fsPath->push_back('/');
  }
  if (fsPath != nullptr) appendDriveRootSlash(*fsPath);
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
