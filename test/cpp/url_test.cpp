#include "utils/uri/url.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "paths.h"
#include "utils/fs/file_system.h"
#include "utils/json/json5_reader.h"
#include "utils/unicode/ascii.h"
#include "utils/uri/host.h"
#include "utils/uri/idna.h"
#include "utils/uri/punycode.h"
#include "utils/utf8.h"

namespace quorvel::utils::uri {
namespace {

using json::JsonDocument;
using json::JsonValue;

JsonDocument readTestData(const std::string& name) {
  const std::string text(fs::readTextFile(testing::testData("url/" + name)));
  auto parsed = json::parseJson5(text);
  if (!parsed) {
    ADD_FAILURE() << name << ": " << parsed.error().message << " at " << parsed.error().line << ":"
                  << parsed.error().column;
    return JsonDocument::array({});
  }
  return std::move(parsed).value();
}

// The URL API's views of a record, as the conformance data states them.
struct ApiView {
  std::string href, protocol, username, password, host, hostname, port, pathname, search, hash;
};

// `text` after `lead`, or "" when `text` is empty.
std::string prefixedUnlessEmpty(char lead, std::string_view text) {
  std::string out;
  if (text.empty()) return out;
  out.push_back(lead);
  out.append(text);
  return out;
}

// The port as the serialization holds it: in a URL with an authority, the digits after a ':'
// that follows the host, which every getter views in the one serialization. The number must
// agree.
std::string portOf(const Url& url) {
  const std::string_view href = url.href();
  const std::string_view host = url.hostname();
  const bool authority = href.substr(url.scheme().size() + 1).starts_with("//");
  std::size_t at = static_cast<std::size_t>(host.data() + host.size() - href.data());
  if (!authority || at >= href.size() || href[at] != ':') {
    EXPECT_EQ(url.portNumber(), 0u) << href;
    return "";
  }
  const std::size_t digits = ++at;
  while (at < href.size() && href[at] >= '0' && href[at] <= '9') ++at;
  std::string port(href.substr(digits, at - digits));
  EXPECT_EQ(std::to_string(url.portNumber()), port) << href;
  return port;
}

ApiView apiView(const Url& url) {
  const std::string port = portOf(url);
  const std::string hostname(url.hostname());
  std::string protocol(url.scheme());
  protocol.push_back(':');
  return {url.href(),
          protocol,
          std::string(url.username()),
          std::string(url.password()),
          hostname + prefixedUnlessEmpty(':', port),
          hostname,
          port,
          std::string(url.pathname()),
          prefixedUnlessEmpty('?', url.query()),
          prefixedUnlessEmpty('#', url.fragment())};
}

TEST(UrlConformance, EveryUrlTestDataEntry) {
  const JsonDocument data = readTestData("urltestdata.json");
  ASSERT_TRUE(data.isArray());
  ASSERT_FALSE(data.asArray().empty());
  for (const JsonValue& entry : data.asArray()) {
    if (!entry.isObject()) continue;  // comment strings
    const std::string input(entry.find("input")->text());
    const JsonValue* baseText = entry.find("base");
    SCOPED_TRACE("input <" + input + "> base <" + std::string(baseText->text()) + ">");

    std::optional<Url> base;
    if (!baseText->isNull()) {
      base = Url::parse(baseText->text());
      if (!base) {
        ADD_FAILURE() << "the base does not parse";
        continue;
      }
    }
    const std::optional<Url> url = Url::parse(input, base ? &*base : nullptr);
    if (const JsonValue* failure = entry.find("failure"); failure && failure->asBoolean()) {
      EXPECT_FALSE(url.has_value()) << "parsed as " << url->href();
      continue;
    }
    if (!url) {
      ADD_FAILURE() << "failed to parse";
      continue;
    }
    const ApiView got = apiView(*url);
    EXPECT_EQ(got.href, entry.find("href")->text());
    EXPECT_EQ(got.protocol, entry.find("protocol")->text());
    EXPECT_EQ(got.username, entry.find("username")->text());
    EXPECT_EQ(got.password, entry.find("password")->text());
    EXPECT_EQ(got.host, entry.find("host")->text());
    EXPECT_EQ(got.hostname, entry.find("hostname")->text());
    EXPECT_EQ(got.port, entry.find("port")->text());
    EXPECT_EQ(got.pathname, entry.find("pathname")->text());
    EXPECT_EQ(got.search, entry.find("search")->text());
    EXPECT_EQ(got.hash, entry.find("hash")->text());
  }
}

TEST(UrlConformance, EveryToAsciiEntryAsTheHostOfASpecialUrl) {
  const JsonDocument data = readTestData("toascii.json");
  ASSERT_TRUE(data.isArray());
  ASSERT_FALSE(data.asArray().empty());
  for (const JsonValue& entry : data.asArray()) {
    if (!entry.isObject()) continue;
    const std::string input(entry.find("input")->text());
    SCOPED_TRACE("host <" + input + ">");
    const std::optional<Url> url = Url::parse("https://" + input + "/x");
    const JsonValue* output = entry.find("output");
    if (output->isNull()) {
      EXPECT_FALSE(url.has_value()) << "parsed with host " << url->hostname();
      continue;
    }
    if (!url) {
      ADD_FAILURE() << "failed to parse";
      continue;
    }
    EXPECT_EQ(url->hostname(), output->text());
    EXPECT_EQ(url->pathname(), "/x");
  }
}

bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// IdnaTestV2.json predates Unicode 16.0 (it refuses U+04C0, mapped since then); these code
// points have another IDNA status in 17.0, the version of our tables, each making acceptable
// what the data refuses (where nothing else is wrong).
bool changedAfterTheData(char32_t c) {
  return c == 0x04C0 || c == 0x2183 ||    // mapped (were disallowed)
         (c >= 0x10A0 && c <= 0x10C5) ||  // Georgian capitals, mapped to the small
         c == 0x10C7 || c == 0x10CD ||    //   letters (were disallowed)
         c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 ||  // Hangul fillers and
         c == 0x17B4 || c == 0x17B5 ||                                //   other invisible
         (c >= 0x1D173 && c <= 0x1D17A) ||                            //   ones, ignored
         c == 0x32931 || c == 0x32B9A ||  // CJK Extension J, new in 17.0
         // The data refuses '?' as UseSTD3ASCIIRules would; the URL Standard turns them off.
         c == '?';
}

// Whether `input` holds such a code point, itself or in a Punycode label.
bool involvesChangedCodePoint(std::string_view input) {
  for (std::size_t i = 0; i < input.size();) {
    if (changedAfterTheData(utf8::decode(input, i))) return true;
  }
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t dot = input.find('.', start);
    if (dot == std::string_view::npos) dot = input.size();
    std::string label(input.substr(start, dot - start));
    for (char& c : label) c = unicode::toLowerAscii(c);
    std::u32string decoded;
    if (label.starts_with("xn--") && punycodeDecode(std::string_view(label).substr(4), decoded)) {
      for (const char32_t c : decoded) {
        if (changedAfterTheData(c)) return true;
      }
    }
    start = dot + 1;
  }
  return false;
}

// Unicode's own ToASCII cases through ToASCII with the URL Standard's options, where a label
// already in Punycode is decoded and checked like any other. Where the data predates our
// Unicode version a domain that ToASCII accepts must be one that it keeps as it is.
TEST(UrlConformance, EveryIdnaTestV2EntryThroughToAscii) {
  const JsonDocument data = readTestData("IdnaTestV2.json");
  ASSERT_TRUE(data.isArray());
  ASSERT_FALSE(data.asArray().empty());
  std::size_t changed = 0;
  for (const JsonValue& entry : data.asArray()) {
    if (!entry.isObject()) continue;
    const std::string input(entry.find("input")->text());
    SCOPED_TRACE("domain <" + input + ">");
    std::string out = "kept";
    const bool converted = domainToAsciiUts46(input, out);
    const JsonValue* output = entry.find("output");
    if (output->isNull() && involvesChangedCodePoint(input)) {
      if (!converted) continue;
      ++changed;
      const std::string ascii = out.substr(4);
      std::string again;
      EXPECT_TRUE(domainToAsciiUts46(ascii, again));
      EXPECT_EQ(again, ascii);
    } else if (output->isNull()) {
      EXPECT_FALSE(converted) << "converted to " << out;
      EXPECT_EQ(out, "kept");
    } else {
      EXPECT_TRUE(converted);
      EXPECT_EQ(out, "kept" + std::string(output->text()));
    }
  }
  std::cout << changed << " refusals of the data are acceptances in Unicode 17.0\n";
}

// The same cases as the host of a special URL. The URL Standard keeps an ASCII domain,
// lowercased, whatever ToASCII says of it, so an ASCII input that ToASCII refuses is refused
// only for a forbidden domain code point. An input with '?' would end the host in a URL, so
// it goes to the host parser itself; the empty input cannot be a host of this form at all.
TEST(UrlConformance, EveryIdnaTestV2EntryAsTheHostOfASpecialUrl) {
  const JsonDocument data = readTestData("IdnaTestV2.json");
  ASSERT_TRUE(data.isArray());
  for (const JsonValue& entry : data.asArray()) {
    if (!entry.isObject()) continue;
    const std::string input(entry.find("input")->text());
    if (input.empty()) continue;
    SCOPED_TRACE("host <" + input + ">");
    std::optional<std::string> expected;
    const JsonValue* output = entry.find("output");
    if (!output->isNull()) {
      expected = std::string(output->text());
    } else if (isAscii(input)) {
      if (input.find_first_of("%?") == std::string::npos) {
        expected = input;
        for (char& c : *expected) c = unicode::toLowerAscii(c);
      }
    } else if (std::string ascii; involvesChangedCodePoint(input) &&
                                  domainToAsciiUts46(input, ascii) &&
                                  ascii.find_first_of("%?") == std::string::npos) {
      expected = ascii;
    }
    std::optional<std::string> host;
    if (input.find('?') != std::string::npos) {
      std::string out;
      if (parseHost(input, false, out)) host = out;
    } else if (const std::optional<Url> url = Url::parse("https://" + input + "/x")) {
      EXPECT_EQ(url->pathname(), "/x");
      host = std::string(url->hostname());
    }
    EXPECT_EQ(host, expected);
  }
}

// What the record tells beyond the URL API's strings: the kind of host, an opaque path, and
// an empty query or fragment as against none.
TEST(Url, RecordKnowsHostKindPathKindAndAbsentParts) {
  struct Case {
    std::string_view input;
    HostKind host;
    bool opaquePath;
    bool hasQuery;
    bool hasFragment;
  };
  const Case cases[] = {
      {"file:///a", HostKind::Empty, false, false, false},
      {"file://localhost/a", HostKind::Empty, false, false, false},
      {"file://server/a", HostKind::Domain, false, false, false},
      {"http://Example.COM/", HostKind::Domain, false, false, false},
      {"http://192.168.0.1/", HostKind::IPv4, false, false, false},
      {"http://0x7f.1/", HostKind::IPv4, false, false, false},
      {"http://[::1]/", HostKind::IPv6, false, false, false},
      {"foo://host/", HostKind::Opaque, false, false, false},
      {"foo://[::1]/", HostKind::IPv6, false, false, false},
      {"foo:///x", HostKind::Empty, false, false, false},
      {"foo:/x", HostKind::None, false, false, false},
      {"mailto:a@b", HostKind::None, true, false, false},
      {"untitled:Untitled-1", HostKind::None, true, false, false},
      {"http://h/?", HostKind::Domain, false, true, false},
      {"http://h/#", HostKind::Domain, false, false, true},
      {"http://h/?#", HostKind::Domain, false, true, true},
      {"sc:?x#y", HostKind::None, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    const std::optional<Url> url = Url::parse(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->hostKind(), c.host);
    EXPECT_EQ(url->hasOpaquePath(), c.opaquePath);
    EXPECT_EQ(url->hasQuery(), c.hasQuery);
    EXPECT_EQ(url->hasFragment(), c.hasFragment);
  }
}

TEST(Url, PathThatWouldReadAsAnAuthorityIsPrefixedInTheHrefOnly) {
  const std::optional<Url> url = Url::parse("web+demo:/.//not-a-host/");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->href(), "web+demo:/.//not-a-host/");
  EXPECT_EQ(url->pathname(), "//not-a-host/");
  EXPECT_EQ(url->hostname(), "");

  // Resolving against such a base builds the path afresh.
  const std::optional<Url> resolved = Url::parse("x", &*url);
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(resolved->href(), "web+demo:/.//not-a-host/x");
  const std::optional<Url> upward = Url::parse("../..", &*url);
  ASSERT_TRUE(upward.has_value());
  EXPECT_EQ(upward->href(), "web+demo:/");
}

TEST(Url, ComponentsAreSlicesOfTheHref) {
  const std::optional<Url> url =
      Url::parse("HTTPS://us%65r:p@ss@Example.com:8443/a/./b/../c?q=1 2#f g");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->href(), "https://us%65r:p%40ss@example.com:8443/a/c?q=1%202#f%20g");
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->username(), "us%65r");
  EXPECT_EQ(url->password(), "p%40ss");
  EXPECT_EQ(url->hostname(), "example.com");
  EXPECT_EQ(url->portNumber(), 8443u);
  EXPECT_EQ(url->pathname(), "/a/c");
  EXPECT_EQ(url->query(), "q=1%202");
  EXPECT_EQ(url->fragment(), "f%20g");
  const std::string_view href = url->href();
  for (std::string_view part : {url->scheme(), url->username(), url->password(), url->hostname(),
                                url->pathname(), url->query(), url->fragment()}) {
    EXPECT_GE(part.data(), href.data());
    EXPECT_LE(part.data() + part.size(), href.data() + href.size());
  }
}

TEST(Url, InvalidUtf8InputReadsAsReplacementCharacters) {
  const std::optional<Url> url = Url::parse(
      "http://h/a\xFF"
      "b?\xC3");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->href(), "http://h/a%EF%BF%BDb?%EF%BF%BD");
  // A host that is not valid UTF-8 after percent-decoding is no domain.
  EXPECT_FALSE(Url::parse("http://%FF/").has_value());
}

// Each percent-encode set, seen through the component that uses it.
TEST(Url, EachComponentUsesItsPercentEncodeSet) {
  struct Case {
    std::string_view input;
    std::string_view href;
  };
  const Case cases[] = {
      // path: query set plus ? ^ ` { }; '|', '[' and ']' stay
      {"http://h/ \"#", "http://h/%20%22#"},
      {"http://h/<>^`{}|[]'", "http://h/%3C%3E%5E%60%7B%7D|[]'"},
      // special query encodes ', a non-special one does not
      {"http://h/?'\"<> `", "http://h/?%27%22%3C%3E%20`"},
      {"foo://h/?'\"<> `", "foo://h/?'%22%3C%3E%20`"},
      // fragment: C0 controls, space " < > `
      {"http://h/#'\"<> `{}#", "http://h/#'%22%3C%3E%20%60{}#"},
      // userinfo also takes / : ; = @ [ \ ] | (here inside the user name)
      {"foo://a;=[]|^b:c:d@h/", "foo://a%3B%3D%5B%5D%7C%5Eb:c%3Ad@h/"},
      // opaque path and opaque host: C0 control set only
      {"sc:a b<>\x7F", "sc:a b<>%7F"},
      {"sc://h%41\xC3\xA9/", "sc://h%41%C3%A9/"},
      {"sc:a ?q", "sc:a%20?q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    const std::optional<Url> url = Url::parse(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->href(), c.href);
  }
}

// Paths and hosts on either side of the shortcuts for plain input.
TEST(Url, PlainAndUnusualInputTakeTheSameRules) {
  struct Case {
    std::string_view input;
    std::string_view href;
  };
  const Case cases[] = {
      {"http://h/a/.b/c.", "http://h/a/.b/c."},
      {"http://h/a/%2e/b/%2E%2e/c", "http://h/a/c"},
      {"http://h/a/%41%zz", "http://h/a/%41%zz"},
      {"http://h/a\\b", "http://h/a/b"},
      {"foo://h/a\\b", "foo://h/a\\b"},
      {"file:///C|/x", "file:///C:/x"},
      {"file:///x/C|", "file:///x/C|"},
      {"file:///C|x", "file:///C|x"},
      {"http://EXAMPLE.com/", "http://example.com/"},
      {"http://ex%41mple.com/", "http://example.com/"},
      {"http://a\xC3\x9F.de/", "http://xn--a-qfa.de/"},
      {"http://1.2.3.4./", "http://1.2.3.4/"},
      {"http://0x100000000/", ""},
      {"http://a<b/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    const std::optional<Url> url = Url::parse(c.input);
    if (c.href.empty()) {
      EXPECT_FALSE(url.has_value());
    } else if (!url) {
      ADD_FAILURE() << "failed to parse";
    } else {
      EXPECT_EQ(url->href(), c.href);
    }
  }
}

}  // namespace
}  // namespace quorvel::utils::uri
