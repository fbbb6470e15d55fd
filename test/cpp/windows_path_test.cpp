/*
 * Pins down how slash-separated byte paths become extended-length Windows paths, and how single
 * names cross between UTF-16 and WTF-8. The first test feeds toNative a table of paths, where
 * nullopt means refused. The second sends names through appendWtf8 and back through appendUtf16,
 * then checks exact bytes, since a round trip alone would accept any reversible encoding.
 */
#include "platform/windows_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace quorvel::platform::windows_path {
namespace {

TEST(WindowsPath, MapsDrivePathsAndRefusesWhatNamesNothing) {
  struct Case {
    std::string_view path;
    std::optional<std::u16string> native;
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps the bytes after an embedded NUL; a plain literal would stop there and test
  // the valid path /C:/w/x instead.
  const Case cases[] = {
      {"/C:/w/x", u"\\\\?\\C:\\w\\x"},
      {"/c:/w/x", u"\\\\?\\c:\\w\\x"},
      {"/C:", u"\\\\?\\C:\\"},
      {"/C:/", u"\\\\?\\C:\\"},
      {"/C://w//./x/", u"\\\\?\\C:\\w\\x"},
      {"/C:/w/../x", u"\\\\?\\C:\\x"},
      {"/C:/../../x", u"\\\\?\\C:\\x"},
      // Names Windows alone would trim or read as devices stay as they are.
      {"/C:/w/NUL", u"\\\\?\\C:\\w\\NUL"},
      {"/C:/w/x. ", u"\\\\?\\C:\\w\\x. "},
      {"/D:/\xE4\xB8\xAD/\xF0\x9F\x8C\xA7", u"\\\\?\\D:\\\u4E2D\\\U0001F327"},
      {"/C:/w/\xED\xA0\x80", std::u16string(u"\\\\?\\C:\\w\\") + char16_t{0xD800}},
      // No drive: nothing.
      {"", std::nullopt},
      {"/", std::nullopt},
      {"/home/u", std::nullopt},
      {"C:/w", std::nullopt},
      {"/C", std::nullopt},
      {"/CC:/w", std::nullopt},
      {"/1:/w", std::nullopt},
      {"/C|/w", std::nullopt},
      {"/C:w", std::nullopt},
      // What would name something else.
      {"/C:/w\\x", std::nullopt},
      {"/C:/w/x:stream", std::nullopt},
      {"/C:/w/x\0y"sv, std::nullopt},
      {"/C:/w/\xFF", std::nullopt},
      {"/C:/w/\xC0\xAF", std::nullopt},
      // A pair written as two surrogate forms is a second spelling of U+10000.
      {"/C:/w/\xED\xA0\x80\xED\xB0\x80", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toNative(c.path), c.native) << c.path;
  }
}

// Surrogates out of order are no pair: DC00 then D800 stays two three-byte forms, while D83C then
// DF27 joins into U+1F327.
TEST(WindowsPath, NamesRoundTripThroughWtf8) {
  const std::u16string names[] = {
      u"string.json",
      u"\u00E9\u4E2D",
      u"\U0001F327 rain",
      std::u16string{char16_t{0xD800}},
      std::u16string{char16_t{0xDFFF}, u'x'},
      std::u16string{u'a', char16_t{0xDC00}, char16_t{0xD800}},
      std::u16string{char16_t{0xD83C}, char16_t{0xDF27}},  // a pair: the 4-byte form
  };
  std::set<std::string> seen;
  for (const std::u16string& name : names) {
    std::string bytes;
    appendWtf8(bytes, name);
    std::u16string back;
    ASSERT_TRUE(appendUtf16(back, bytes)) << bytes;
    EXPECT_EQ(back, name) << bytes;
    seen.insert(bytes);
  }
  // The names all differ, so a smaller set would mean that two of them share one spelling in
  // bytes.
  EXPECT_EQ(seen.size(), std::size(names));

  std::string lone;
  appendWtf8(lone, std::u16string{u'a', char16_t{0xD800}});
  EXPECT_EQ(lone, "a\xED\xA0\x80");
  std::string pair;
  appendWtf8(pair, u"\U0001F327");
  EXPECT_EQ(pair, "\xF0\x9F\x8C\xA7");
}

}  // namespace
}  // namespace quorvel::platform::windows_path
