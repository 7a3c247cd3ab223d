// The string tables: their format, the formatter's placeholders, and that the embedded
// base-language table holds every key of the component with its text.
#include "host/services/StringTable.h"

#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using pqhost::FormatText;
using pqhost::StringTable;

TEST(StringTableFormat, ReadsKeysTextsAndEscapes) {
  // The input mixes CRLF and LF line ends, a comment and a blank line, escapes, a repeated key, a
  // line without a tab, a line with an empty key, and a last line with an empty text and no
  // newline.
  const StringTable t = StringTable::Parse(
      "# comment\r\n"
      "\n"
      "A\tone\\ntwo\\r\\n\\tthree\\\\four\r\n"
      "B\t{0} and {1}\n"
      "A\tsecond text of A\n"
      "no tab here\n"
      "\tno key\n"
      "C\t");
  // Only A, B and C count. The line without a tab and the empty key are dropped, and the second A
  // adds no entry.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(*t.Find("A"), "one\ntwo\r\n\tthree\\four");
  EXPECT_EQ(*t.Find("B"), "{0} and {1}");
  // A key followed by a tab and nothing else still has an entry, with empty text.
  EXPECT_EQ(*t.Find("C"), "");
  EXPECT_EQ(t.Find("a"), nullptr);  // keys compare exactly
}

struct FormatCase {
  const char* text;
  std::vector<std::string> args;
  const char* expected;
};

// Lets gtest name a failing case by its text instead of dumping its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.text; }

class FormatTextTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTextTest, PlacesArguments) {
  EXPECT_EQ(FormatText(GetParam().text, GetParam().args), GetParam().expected);
}

// Placeholders are {n} with a decimal index. Indices may repeat or come in any order, and {10}
// uses two digits. An index with no argument becomes empty, as does one too large to read as a
// number. Malformed braces are kept as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTextTest,
    ::testing::Values(FormatCase{"按第{0}级编码", {"3"}, "按第3级编码"},
                      FormatCase{"{1}-{0}-{1}", {"a", "b"}, "b-a-b"},
                      FormatCase{"from {0} to {1}", {"001"}, "from 001 to "},
                      FormatCase{"{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"},
                                 "ten"},
                      FormatCase{"{} {x} {-1} {0 } { {0", {"A"}, "{} {x} {-1} {0 } { {0"},
                      FormatCase{"{99999999999999999999999}", {"A"}, ""},
                      FormatCase{"no place", {"A"}, "no place"},
                      FormatCase{"{0}", {"{1}"}, "{1}"}));  // an argument is not formatted again

// Every key of the component, as the table file lists it.
std::vector<std::pair<std::string, std::string>> FileEntries(const std::string& locale) {
  // PQ_HOST_STRINGS_DIR holds the table files, one per locale, named after the locale with ".txt".
  std::ifstream in(std::string(PQ_HOST_STRINGS_DIR) + "/" + locale + ".txt");
  std::vector<std::pair<std::string, std::string>> entries;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with # are skipped, as Parse skips them. Escapes are not
    // decoded, since a text is only checked for being non-empty.
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    entries.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return entries;
}

TEST(BaseLanguageTable, HoldsEveryKeyOnceAndEmbedsThemAll) {
  const auto entries = FileEntries("zh-cn");
  std::set<std::string> keys;
  for (const auto& [key, text] : entries) {
    EXPECT_TRUE(keys.insert(key).second) << "key given twice: " << key;
    EXPECT_FALSE(text.empty()) << key;
    // LookupText returns the key itself for a key it lacks, so a text equal to its key shows that
    // the key is not embedded.
    EXPECT_NE(pqhost::LookupText("zh-cn", key), key) << "not embedded: " << key;
  }
  // 001, 003 to 029, MUI.04 to MUI.17, MUI.19 to MUI.39, MUI.CMDRESET, MUI.RESETPREFIX
  // and the three date rules.
  EXPECT_EQ(keys.size(), 68u);
  // The embedded table must also have 68 entries, so it holds no key that the file lacks.
  EXPECT_EQ(pqhost::TableFor("zh-cn").size(), 68u);
}

struct KeyText {
  const char* key;
  const char* text;
};

void PrintTo(const KeyText& k, std::ostream* os) { *os << k.key; }

class BaseLanguageText : public ::testing::TestWithParam<KeyText> {};

TEST_P(BaseLanguageText, IsTheComponentsText) {
  // The texts are compared after escapes are decoded, so key 017 must hold real CR and LF
  // characters.
  EXPECT_EQ(pqhost::LookupText("zh-cn", GetParam().key), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BaseLanguageText,
    ::testing::Values(
        KeyText{"Jx.AA.VCHBILL.001", "单据类型"}, KeyText{"Jx.AA.VCHBILL.003", "错误"},
        KeyText{"Jx.AA.VCHBILL.004", "没有预置前缀"}, KeyText{"Jx.AA.VCHBILL.005", "可用前缀"},
        KeyText{"Jx.AA.VCHBILL.006", "对照码\"{0}\"已经存在，是否保存?"},
        KeyText{"Jx.AA.VCHBILL.007", "提示"}, KeyText{"Jx.AA.VCHBILL.008", "按第{0}级编码"},
        KeyText{"Jx.AA.VCHBILL.010", "前缀{0}长度和输入的长度不符!请核查后再试"},
        KeyText{"Jx.AA.VCHBILL.011", "远程号的长度必需等于2,请核查后再试"},
        KeyText{"Jx.AA.VCHBILL.012", "单据编号的总长度大于30位,请核查后再试!"},
        KeyText{"Jx.AA.VCHBILL.013", "{0}的长度不能为0,请请核查后再试！"},
        KeyText{"Jx.AA.VCHBILL.014", "{0}的长度不为0,请修改前缀长度或选择一个前缀!"},
        KeyText{"Jx.AA.VCHBILL.015", "流水依据的长度不能为0\n\n请请核查后再试"},
        KeyText{"Jx.AA.VCHBILL.016", "流水依据的长度不能超过20位!,请请核查后再试"},
        KeyText{"Jx.AA.VCHBILL.017", "流水依据的长度太小！流水号只能从{0}到{1}\r\n\r\n是否保存?"},
        KeyText{"Jx.AA.VCHBILL.018", "警告"},
        KeyText{"Jx.AA.VCHBILL.019",
                "由于你修改了前缀位长,导致 \"{0}\" 的单据编码总长超过30位\n请您修改长度再保存!"},
        KeyText{"Jx.AA.VCHBILL.020", "单据编号设置"},
        KeyText{"Jx.AA.VCHBILL.021", "可用前缀\"{0}\"没有被任何单据设为前缀!"},
        KeyText{"Jx.AA.VCHBILL.022", "流水号"}, KeyText{"Jx.AA.VCHBILL.023", "流水号不能为空"},
        KeyText{"Jx.AA.VCHBILL.024", "流水号不能小于0"},
        KeyText{"Jx.AA.VCHBILL.025", "没有设置Login对象!"},
        KeyText{"Jx.AA.VCHBILL.029", "单据编号规则没有保存到数据库,修改仍然保留,请检查数据库后再试!"},
        KeyText{"Jx.AA.VCHBILL.MUI.04", "详细信息(&I)"},
        KeyText{"Jx.AA.VCHBILL.MUI.06", "手工改动,重号时自动重取(&T)"},
        KeyText{"Jx.AA.VCHBILL.MUI.12", "前缀3"},
        KeyText{"Jx.AA.VCHBILL.MUI.16", "单据编号  ="},
        KeyText{"Jx.AA.VCHBILL.MUI.19", "退出(&E)"},
        KeyText{"Jx.AA.VCHBILL.MUI.27", "前缀编码依据"},
        KeyText{"Jx.AA.VCHBILL.MUI.30", "级次"},
        KeyText{"Jx.AA.VCHBILL.MUI.35", "查看流水号"},
        KeyText{"Jx.AA.VCHBILL.MUI.37", "流水号:"},
        KeyText{"Jx.AA.VCHBILL.MUI.39", "取消(&C)"},
        KeyText{"Jx.AA.VCHBILL.MUI.CMDRESET", "重新自动生成对照码"},
        KeyText{"Jx.AA.VCHBILL.RULE.YY", "年"}, KeyText{"Jx.AA.VCHBILL.RULE.YYMM", "年月"},
        KeyText{"Jx.AA.VCHBILL.RULE.YYMMDD", "年月日"}));

TEST(BaseLanguageTable, ALocaleWithoutTableReadsTheBaseLanguageAndAMissingKeyIsItself) {
  // en-us has no table, so the lookup falls back to the base language.
  EXPECT_EQ(pqhost::LookupText("en-us", "Jx.AA.VCHBILL.007"), "提示");
  EXPECT_EQ(pqhost::LookupText("ZH-CN", "Jx.AA.VCHBILL.007"), "提示");
  EXPECT_EQ(pqhost::LookupText("zh-cn", "Jx.AA.VCHBILL.002"), "Jx.AA.VCHBILL.002");
  // Keys compare exactly: the lowercase key is not found and comes back as it was given.
  EXPECT_EQ(pqhost::LookupText("zh-cn", "jx.aa.vchbill.007"), "jx.aa.vchbill.007");
}

}  // namespace
