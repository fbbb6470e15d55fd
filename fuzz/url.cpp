// Feeds arbitrary bytes to the URL parser and to the Uri operations built on it. The input is
// a URL, optionally followed by a NUL byte and a base URL to resolve it against.
//   - Parsing a serialization gives the same serialization and the same components.
//   - Uri.file of an absolute path keeps its file-system path through another Uri.file, and
//     the URL parser reads the serialization built for it unchanged (unless "..", '^' or a
//     drive letter written with '|' gives the parser something to rewrite).
//   - A URL's file-system path names the same place once made a path Uri again.
//   - dirname is always a file URI, basename never holds '/', isEqual is reflexive and
//     symmetric, and the file-system path as text is UTF-8.
//   - Domain-to-ASCII of the input as a domain gives ASCII that it keeps as it is, and what
//     Punycode decodes it encodes to a text that decodes to the same code points.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "utils/uri/idna.h"
#include "utils/uri/path.h"
#include "utils/uri/punycode.h"
#include "utils/uri/uri.h"
#include "utils/uri/url.h"
#include "utils/utf8.h"

namespace {

using quorvel::utils::uri::Uri;
using quorvel::utils::uri::Url;

void checkReparse(const Url& url) {
  const std::optional<Url> again = Url::parse(url.href());
  FUZZ_CHECK(again.has_value(), "a serialization does not parse");
  FUZZ_CHECK(again->href() == url.href(), "parsing a serialization changes it");
  FUZZ_CHECK(again->scheme() == url.scheme(), "reparse changes the scheme");
  FUZZ_CHECK(again->username() == url.username(), "reparse changes the username");
  FUZZ_CHECK(again->password() == url.password(), "reparse changes the password");
  FUZZ_CHECK(again->hostname() == url.hostname(), "reparse changes the host");
  FUZZ_CHECK(again->hostKind() == url.hostKind(), "reparse changes the host kind");
  FUZZ_CHECK(again->portNumber() == url.portNumber(), "reparse changes the port");
  FUZZ_CHECK(again->pathname() == url.pathname(), "reparse changes the path");
  FUZZ_CHECK(again->hasOpaquePath() == url.hasOpaquePath(), "reparse changes path opacity");
  FUZZ_CHECK(again->query() == url.query(), "reparse changes the query");
  FUZZ_CHECK(again->fragment() == url.fragment(), "reparse changes the fragment");
  FUZZ_CHECK(url.href().starts_with(std::string(url.scheme()) + ":"), "href without scheme");
  FUZZ_CHECK(url.portNumber() <= 65535, "port out of range");
}

// `parsed`: the URL came from the parser (a path Uri's URL is built without it).
void checkUri(const Uri& uri, bool parsed) {
  if (parsed) checkReparse(uri.url());
  FUZZ_CHECK(quorvel::utils::utf8::isValid(uri.fsPath()), "fsPath text is not UTF-8");
  FUZZ_CHECK(uri.isEqual(uri), "isEqual is not reflexive");
  const std::string base = Uri::basename(uri);
  FUZZ_CHECK(base.find('/') == std::string::npos, "basename holds a '/'");
  const Uri parent = Uri::dirname(uri);
  FUZZ_CHECK(parent.scheme() == "file", "dirname is not a file URI");
  FUZZ_CHECK(!parent.fsPathBytes().empty(), "dirname has no file-system path");

  // A URL has a file-system path exactly when its path is hierarchical and its host is
  // absent, empty or "localhost".
  const std::string& fsPath = uri.fsPathBytes();
  const quorvel::utils::uri::HostKind kind = uri.url().hostKind();
  const bool localHost = kind == quorvel::utils::uri::HostKind::None ||
                         kind == quorvel::utils::uri::HostKind::Empty ||
                         ((kind == quorvel::utils::uri::HostKind::Domain ||
                           kind == quorvel::utils::uri::HostKind::Opaque) &&
                          uri.host() == "localhost");
  FUZZ_CHECK(fsPath.empty() == !(uri.path().starts_with('/') && localHost),
             "fsPath present for the wrong URLs");

  // The file-system path of a URL, made a path Uri again, names the same place.
  if (!fsPath.empty()) {
    FUZZ_CHECK(fsPath[0] == '/', "fsPath is not absolute");
    const Uri again = Uri::file(fsPath);
    FUZZ_CHECK(quorvel::utils::uri::componentEqual(again.fsPathBytes(), fsPath),
               "Uri.file of a fsPath names another place");
    FUZZ_CHECK(again.isEqual(uri) && uri.isEqual(again), "Uri.file of a fsPath is not equal");
  }
}

bool isDriveLetterWithPipe(std::string_view component) {
  return component.size() == 2 && component[1] == '|' &&
         ((component[0] >= 'a' && component[0] <= 'z') ||
          (component[0] >= 'A' && component[0] <= 'Z'));
}

// Whether the URL parser may rewrite the path of the file URL built for `path`: it resolves
// "..", writes a leading drive letter "C|" as "C:", and percent-encodes the '^' that a path
// component keeps.
bool parserNormalises(std::string_view path) {
  if (path.find('^') != std::string_view::npos) return true;
  bool first = true;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(i, end - i);
    if (!component.empty() && component != ".") {
      if (component == "..") return true;
      if (first && isDriveLetterWithPipe(component)) return true;
      first = false;
    }
    i = end;
  }
  return false;
}

void checkFilePath(std::string_view path) {
  const Uri uri = Uri::file(path);
  FUZZ_CHECK(uri.scheme() == "file" && uri.host().empty(), "a path Uri is not file://");
  FUZZ_CHECK(!uri.fsPathBytes().empty() && uri.fsPathBytes()[0] == '/', "path Uri fsPath");
  FUZZ_CHECK(quorvel::utils::uri::componentEqual(uri.fsPathBytes(), path),
             "Uri.file changes the path's components");
  const Uri again = Uri::file(uri.fsPathBytes());
  FUZZ_CHECK(again.toString() == uri.toString(), "fsPath round trip changes the URL");
  FUZZ_CHECK(again.fsPathBytes() == uri.fsPathBytes(), "fsPath round trip changes the path");
  FUZZ_CHECK(Uri::fromFilePath(path).href() == uri.toString(), "fromFilePath differs");
  if (!parserNormalises(path)) {
    const Uri parsed = Uri::parse(uri.toString());
    FUZZ_CHECK(parsed.toString() == uri.toString(), "the parser rewrites a path URL");
    FUZZ_CHECK(parsed.fsPathBytes() == uri.fsPathBytes(), "parser's fsPath differs");
    FUZZ_CHECK(parsed.isEqual(uri), "parsed path URL not equal");
  }
  checkUri(uri, !parserNormalises(path));
}

void checkIdna(std::string_view input) {
  std::string ascii;
  if (quorvel::utils::uri::domainToAsciiUts46(input, ascii)) {
    for (const char c : ascii)
      FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80, "ToASCII not ASCII");
    std::string again;
    FUZZ_CHECK(quorvel::utils::uri::domainToAsciiUts46(ascii, again), "ToASCII refuses its own");
    FUZZ_CHECK(again == ascii, "ToASCII changes its own result");
  }
  std::u32string decoded;
  if (!quorvel::utils::uri::punycodeDecode(input, decoded)) return;
  std::string encoded;
  if (!quorvel::utils::uri::punycodeEncode(decoded, encoded)) return;
  std::u32string redecoded;
  FUZZ_CHECK(quorvel::utils::uri::punycodeDecode(encoded, redecoded), "Punycode refuses its own");
  FUZZ_CHECK(redecoded == decoded, "Punycode round trip changes the code points");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = all.find('\0');
  const std::string_view input = all.substr(0, nul);

  if (const std::optional<Url> url = Url::parse(input)) checkReparse(*url);
  checkIdna(input);
  const Uri parsed = Uri::parse(input);
  checkUri(parsed, true);
  if (!input.empty() && input[0] == '/') {
    checkFilePath(input);
  } else {
    const Uri file = Uri::file(input);
    FUZZ_CHECK(file.toString() == parsed.toString(), "Uri.file of a URL differs from parse");
    checkUri(file, true);
  }

  if (nul != std::string_view::npos) {
    const std::string_view baseText = all.substr(nul + 1);
    if (const std::optional<Url> base = Url::parse(baseText)) {
      checkReparse(*base);
      if (const std::optional<Url> resolved = Url::parse(input, &*base)) checkReparse(*resolved);
    }
    const Uri other = Uri::parse(baseText);
    FUZZ_CHECK(parsed.isEqual(other) == other.isEqual(parsed), "isEqual is not symmetric");
  }
  return 0;
}
