/*
 * Tests UTF-8 text helpers: counting code points, taking a prefix of whole characters, trimming a
 * chosen set of blanks, and measuring display width with wide characters as two columns. It also
 * tests padding to a width and the byte length of text in the ANSI code page named by
 * PQ_ANSI_CODEPAGE. That setting is read again on each call, and the environment is restored at
 * the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/text/ansi.h"
#include "platform/text/blanks.h"
#include "platform/text/width.h"

// Counts code points, not bytes: "中文" is 6 bytes but 2 characters, and the emoji is 4 bytes but 1.
TEST(AnsiText, CharCountCountsCodePoints) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 0}, {"AB", 2}, {"中文", 2}, {"A中B", 3}, {"😀", 1}, {"é", 1},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(pqtext::CharCount(text), expected) << text;
}

// n counts characters, so "A中B" with 2 gives "A中" (4 bytes). An n past the end returns the whole
// text.
TEST(AnsiText, CharPrefixKeepsWholeCharacters) {
  const struct {
    const char* text;
    std::size_t n;
    const char* expected;
  } cases[] = {
      {"中文字", 0, ""}, {"中文字", 2, "中文"}, {"中文字", 3, "中文字"},
      {"中文字", 9, "中文字"}, {"A中B", 2, "A中"}, {"", 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pqtext::CharPrefix(c.text, c.n), c.expected) << c.text;
}

// By default kSpace trims only ' '. A tab and the ideographic space U+3000 stay unless they are in
// the blanks given.
TEST(AnsiText, TrimBlanksTrimsSpacesOnlyUnlessGivenMore) {
  const struct {
    const char* text;
    std::string_view blanks;
    const char* expected;
  } cases[] = {
      {"  a b  ", pqtext::kSpace, "a b"},     {"   ", pqtext::kSpace, ""},
      {"\ta\t", pqtext::kSpace, "\ta\t"},    {"\u3000a ", pqtext::kSpace, "\u3000a"},
      {" \ta\t ", pqtext::kSpaceAndTab, "a"}, {"\r a\r", " \t\r", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(pqtext::TrimBlanks(c.text, c.blanks), c.expected) << c.text;
}

// A combining accent and a control character add no width, so "a\x01b" is 2. A stray 0xFF byte
// counts as one column.
TEST(AnsiText, DisplayWidthCountsWideCharactersTwice) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 0},           {"AB", 2},           {"发货单", 6},          {"A中B", 4},
      {"\uFF21", 2},     {"\uFF76", 1},       {"\uAC00", 2},          {"\u3000", 2},
      {"e\u0301", 1},    {"\u00E9", 1},       {"\U0001F600", 2},      {"\U00020000", 2},
      {"a\x01" "b", 2},     {"\xFF" "a", 2},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(pqtext::DisplayWidth(text), expected) << text;
  // Pads with spaces up to the width: 合同 takes 4 columns and gets 2 spaces to reach 6. A width
  // below 4 leaves the text as it is.
  EXPECT_EQ(pqtext::PadToWidth("合同", 6), "合同  ");
  EXPECT_EQ(pqtext::PadToWidth("合同", 3), "合同");
}

TEST(AnsiText, CodePageByNumberOrNameAndChangesTakeEffect) {
  const char* old = std::getenv("PQ_ANSI_CODEPAGE");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;

  // GBK takes 2 bytes per character and UTF-8 takes 3, giving 4 and 6. Switching between calls
  // changes the result.
  setenv("PQ_ANSI_CODEPAGE", "GBK", 1);
  EXPECT_EQ(pqtext::AnsiByteLength("中文"), 4);
  setenv("PQ_ANSI_CODEPAGE", "UTF-8", 1);
  EXPECT_EQ(pqtext::AnsiByteLength("中文"), 6);
  setenv("PQ_ANSI_CODEPAGE", "1252", 1);
  EXPECT_EQ(pqtext::AnsiByteLength("中文"), 2);  // a replacement byte each
  EXPECT_EQ(pqtext::AnsiByteLength("é"), 1);

  unsetenv("PQ_ANSI_CODEPAGE");
  // Longer than the converter's buffer, on a second thread with a converter of its own.
  const std::string longText = std::string(1000, 'a') + std::string(700, 'x') + "中";
  // With the variable unset, 1700 ASCII bytes plus 中 come to 1702, so 中 takes 2 bytes under the
  // default.
  std::thread([&] { EXPECT_EQ(pqtext::AnsiByteLength(longText), 1702); }).join();
  // Replacements among text longer than the buffer.
  std::string mixed;
  for (int i = 0; i < 300; ++i) mixed += "ab😀中";
  // Each group is a(1) + b(1) + emoji(1 replacement byte) + 中(2) = 5 bytes, times 300 groups.
  EXPECT_EQ(pqtext::AnsiByteLength(mixed), 300 * 5);
  // A character cut in half at the end of the text does not convert.
  EXPECT_EQ(pqtext::AnsiByteLength(std::string("中").substr(0, 2)), std::nullopt);

  // Restores the value only if one was set before; otherwise the variable stays unset, as left
  // above.
  if (saved) setenv("PQ_ANSI_CODEPAGE", saved->c_str(), 1);
}
