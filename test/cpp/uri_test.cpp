#include "utils/uri/uri.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utils/uri/percent_encode.h"

namespace quorvel::utils::uri {
namespace {

struct Expected {
  std::string_view href;
  std::string_view fsPath;  // as bytes
  std::string_view scheme = "file";
  std::string_view host = "";
  std::uint32_t port = 0;
  std::string_view path = "";  // checked when not empty
  std::string_view query = "";
  std::string_view fragment = "";
};

void expectUri(const Uri& uri, const Expected& e) {
  EXPECT_EQ(uri.toString(), e.href);
  EXPECT_EQ(uri.fsPathBytes(), e.fsPath);
  EXPECT_EQ(uri.scheme(), e.scheme);
  EXPECT_EQ(uri.host(), e.host);
  EXPECT_EQ(uri.port(), e.port);
  if (!e.path.empty()) {
    EXPECT_EQ(uri.path(), e.path);
  }
  EXPECT_EQ(uri.query(), e.query);
  EXPECT_EQ(uri.fragment(), e.fragment);
}

TEST(Uri, ParseReadsUrlsAndFallsBackToTheFileRoot) {
  struct Case {
    std::string_view text;
    Expected expected;
  };
  const Case cases[] = {
      {"file:///home/a%20b/c.txt",
       {"file:///home/a%20b/c.txt", "/home/a b/c.txt", "file", "", 0, "/home/a%20b/c.txt"}},
      {"/home/a", {"file:///", "/", "file", "", 0, "/"}},
      {"", {"file:///", "/"}},
      {"relative/ref", {"file:///", "/"}},
      {"http://localhost:80/x", {"http://localhost/x", "/x", "http", "localhost", 0, "/x"}},
      {"http://localhost:8080/x", {"http://localhost:8080/x", "/x", "http", "localhost", 8080}},
      {"https://example.com/a/b", {"https://example.com/a/b", "", "https", "example.com"}},
      {"untitled:Untitled-1", {"untitled:Untitled-1", "", "untitled", "", 0, "Untitled-1"}},
      {"http://[::1]:3000/", {"http://[::1]:3000/", "", "http", "[::1]", 3000}},
      {"http://127.0.0.1/x", {"http://127.0.0.1/x", "", "http", "127.0.0.1"}},
      {"file:///C:", {"file:///C:", "/C:/"}},
      {"file:///c|/x", {"file:///c:/x", "/c:/x"}},
      {"file://server/share", {"file://server/share", "", "file", "server"}},
      // The file scheme's parser turns the host localhost into the empty host.
      {"file://localhost/etc/hosts", {"file:///etc/hosts", "/etc/hosts"}},
      {"foo://localhost/a%2Fb", {"foo://localhost/a%2Fb", "/a/b", "foo", "localhost"}},
      {"foo:/a", {"foo:/a", "/a", "foo"}},
      {"file:///a%FFb",
       {"file:///a%FFb",
        "/a\xFF"
        "b"}},
      {"file:///a%zz%4", {"file:///a%zz%4", "/a%zz%4"}},
      {"https://u:p@h/p?q=1&r#frag",
       {"https://u:p@h/p?q=1&r#frag", "", "https", "h", 0, "/p", "q=1&r", "frag"}},
      {"https://h/p?#", {"https://h/p?#", "", "https", "h", 0, "/p"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    expectUri(Uri::parse(c.text), c.expected);
  }
}

TEST(Uri, CredentialsAreKeptEncoded) {
  const Uri uri = Uri::parse("sftp://us er:pa:ss@h/");
  EXPECT_EQ(uri.username(), "us%20er");
  EXPECT_EQ(uri.password(), "pa%3Ass");
  EXPECT_EQ(Uri::parse("sftp://user@h/").password(), "");
}

TEST(Uri, FileTreatsTextStartingWithSlashAsAPath) {
  struct Case {
    std::string_view text;
    Expected expected;
  };
  const Case cases[] = {
      {"/home/a", {"file:///home/a", "/home/a", "file", "", 0, "/home/a"}},
      {"/", {"file:///", "/", "file", "", 0, "/"}},
      {"//", {"file:///", "/"}},
      {"/a//b/./c/", {"file:///a/b/c", "/a/b/c"}},
      {"/./.", {"file:///", "/"}},
      {"/a/../b", {"file:///a/../b", "/a/../b"}},
      {"/a b#c?d", {"file:///a%20b%23c%3Fd", "/a b#c?d", "file", "", 0, "/a%20b%23c%3Fd"}},
      {"/%41\\x", {"file:///%2541%5Cx", "/%41\\x"}},
      {"/\"<>`{}", {"file:///%22%3C%3E%60%7B%7D", "/\"<>`{}"}},
      // Left alone, unlike in the URL parser's path set: | ^ [ ] : @ and the rest.
      {"/|^[]:@!$&'()*+,;=~", {"file:///|^[]:@!$&'()*+,;=~", "/|^[]:@!$&'()*+,;=~"}},
      {"/\x01\x1F\x7F", {"file:///%01%1F%7F", "/\x01\x1F\x7F"}},
      {"/caf\xC3\xA9", {"file:///caf%C3%A9", "/caf\xC3\xA9"}},
      {"/bad\xFF", {"file:///bad%FF", "/bad\xFF"}},
      {"/C:", {"file:///C:", "/C:/"}},
      {"/x/C|", {"file:///x/C|", "/x/C|/"}},
      // Anything else is read as a URL.
      {"file:///x/y", {"file:///x/y", "/x/y"}},
      {"relative/dir", {"file:///", "/"}},
      {".", {"file:///", "/"}},
      {"", {"file:///", "/"}},
      {"https://h/x", {"https://h/x", "", "https", "h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    expectUri(Uri::file(c.text), c.expected);
  }
}

TEST(Uri, FileBuildsTheSameUrlTheParserWouldRead) {
  for (std::string_view path : {"/home/u/ws/entry/src/main/resources/base/element/string.json",
                                "/a b/c#d?e%f", "/x/C:", "/caf\xC3\xA9/\x01"}) {
    SCOPED_TRACE(std::string(path));
    const Uri built = Uri::file(path);
    const Uri reparsed = Uri::parse(built.toString());
    EXPECT_EQ(reparsed.toString(), built.toString());
    EXPECT_EQ(reparsed.fsPathBytes(), built.fsPathBytes());
    EXPECT_EQ(reparsed.path(), built.path());
  }
}

// The serialization and the path of Uri.file against the rule written out plainly: split on
// '/', drop empty and "." components, encode each kept one.
TEST(Uri, FileAgreesWithTheRuleOnGeneratedPaths) {
  const std::string_view alphabet("/./a %\xFF:C\x01", 11);
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  // Short paths, and paths on both sides of the length that is encoded on the stack.
  std::vector<std::string> paths;
  for (int round = 0; round < 5000; ++round) {
    std::string path = "/";
    if (round % 50 == 0) path += std::string(1010 + static_cast<std::size_t>(round / 50) % 20, 'x');
    const std::size_t length = next() % 14;
    for (std::size_t i = 0; i < length; ++i) path += alphabet[(next() >> 8) % alphabet.size()];
    paths.push_back(std::move(path));
  }
  for (const std::string& path : paths) {
    std::string href = "file://", fsPath;
    for (std::size_t i = 0; i <= path.size();) {
      const std::size_t end = std::min(path.find('/', i), path.size());
      const std::string_view component = std::string_view(path).substr(i, end - i);
      if (!component.empty() && component != ".") {
        href += '/';
        appendPercentEncoded(href, component, EncodeSet::FilePathComponent);
        fsPath += '/';
        fsPath += component;
      }
      i = end + 1;
    }
    if (href.size() == 7) href += '/';
    if (fsPath.empty()) fsPath.push_back('/');
    const std::size_t n = fsPath.size();
    if (n >= 3 && (fsPath[n - 1] == ':' || fsPath[n - 1] == '|') &&
        std::isalpha(static_cast<unsigned char>(fsPath[n - 2]))) {
      fsPath += '/';
    }
    SCOPED_TRACE(path);
    const Uri uri = Uri::file(path);
    ASSERT_EQ(uri.toString(), href);
    ASSERT_EQ(uri.fsPathBytes(), fsPath);
    ASSERT_EQ(Uri::fromFilePath(path).href(), href);
  }
  // Outside its contract (an empty or relative path) it still stays within its room.
  EXPECT_EQ(Uri::fromFilePath("").href(), "file:///");
  EXPECT_EQ(Uri::fromFilePath("a/b").href(), "file:///a/b");
  EXPECT_EQ(Uri::fromFilePath("%%").href(), "file:///%25%25");
}

TEST(Uri, FromFilePathAndToFilePath) {
  const Url url = Uri::fromFilePath("/a/./b c");
  EXPECT_EQ(url.href(), "file:///a/b%20c");
  EXPECT_EQ(url.hostKind(), HostKind::Empty);
  EXPECT_FALSE(url.hasQuery());
  EXPECT_FALSE(url.hasFragment());

  std::string path = "stale";
  EXPECT_TRUE(Uri::toFilePath(url, path));
  EXPECT_EQ(path, "/a/b c");
  for (std::string_view text : {"https://example.com/x", "http://10.0.0.1/x", "http://[::1]/x",
                                "mailto:a@b", "foo:", "foo://h"}) {
    SCOPED_TRACE(std::string(text));
    const std::optional<Url> parsed = Url::parse(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_FALSE(Uri::toFilePath(*parsed, path));
  }
}

TEST(Uri, FsPathTextReplacesInvalidUtf8) {
  struct Case {
    std::string_view text;
    std::string_view fsPath;
  };
  const Case cases[] = {
      {"file:///a%FFb",
       "/a\xEF\xBF\xBD"
       "b"},
      {"file:///%C3%A9%C3", "/\xC3\xA9\xEF\xBF\xBD"},
      {"file:///%E2%82", "/\xEF\xBF\xBD"},
      {"file:///%F0%9F%98%80", "/\xF0\x9F\x98\x80"},
      {"https://example.com/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(Uri::parse(c.text).fsPath(), c.fsPath);
  }
}

TEST(Uri, BasenameIsTheLastSegmentOfTheUrlPath) {
  struct Case {
    std::string_view text;
    std::string_view basename;
  };
  const Case cases[] = {
      {"file:///a/b%20c.txt", "b%20c.txt"}, {"file:///a/b/", ""}, {"file:///", ""},
      {"untitled:Untitled-1", ""},          {"foo://h", ""},      {"https://h/x.y?q#f", "x.y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(Uri::basename(Uri::parse(c.text)), c.basename);
  }
}

TEST(Uri, DirnameIsAFileUriOfTheParentPath) {
  struct Case {
    Uri uri;
    std::string_view dirname;
  };
  const Case cases[] = {
      {Uri::parse("file:///a/b/c"), "file:///a/b"},
      {Uri::parse("file:///a/b/"), "file:///a"},
      {Uri::parse("file:///a"), "file:///"},
      {Uri::parse("file:///"), "file:///"},
      {Uri::parse("https://example.com/a/b"), "file:///"},
      {Uri::parse("http://localhost/a/b?q#f"), "file:///a"},
      {Uri::parse("file:///a%20b/c"), "file:///a%20b"},
      {Uri::parse("file:///x%FF/y"), "file:///x%EF%BF%BD"},
      {Uri::file("/a/.."), "file:///a"},
      {Uri::file("/a/../b"), "file:///a/.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri.toString());
    EXPECT_EQ(Uri::dirname(c.uri).toString(), c.dirname);
  }
}

TEST(Uri, IsEqualComparesPathComponentsThenSerializations) {
  struct Case {
    Uri a;
    Uri b;
    bool equal;
  };
  const Case cases[] = {
      {Uri::parse("file:///a/b"), Uri::parse("file:///a/b/"), true},
      {Uri::parse("file:///a//b"), Uri::parse("file:///a/b"), true},
      {Uri::parse("file:///a"), Uri::parse("file:///A"), false},
      {Uri::file("/a b"), Uri::parse("file:///a%20b"), true},
      {Uri::parse("https://one.example/"), Uri::parse("https://two.example/x"), true},
      {Uri::parse("file:///a"), Uri::parse("https://h/a"), false},
      {Uri::parse("http://localhost/a"), Uri::parse("file:///a"), true},
      {Uri::parse("file:///a/../b"), Uri::parse("file:///b"), true},
      {Uri::file("/a/../b"), Uri::file("/b"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.toString() + " vs " + c.b.toString());
    EXPECT_EQ(c.a.isEqual(c.b), c.equal);
    EXPECT_EQ(c.b.isEqual(c.a), c.equal);
  }
}

TEST(Uri, CopiesAreIndependentValues) {
  const Uri original = Uri::parse("https://h/p?q#f");
  Uri copy = original;
  EXPECT_EQ(copy.toString(), original.toString());
  EXPECT_EQ(copy.query(), "q");
  copy = Uri::file("/other");
  EXPECT_EQ(original.query(), "q");
  EXPECT_EQ(original.path(), "/p");
  EXPECT_EQ(copy.path(), "/other");
}

}  // namespace
}  // namespace quorvel::utils::uri
