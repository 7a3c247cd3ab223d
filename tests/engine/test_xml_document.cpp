#include <gtest/gtest.h>
#include <libxml/xmlmemory.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/xml/document.h"

using pqxml::Document;

namespace {

// A filled-in document description as a host sends it back.
const char* const kDescription =
    "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n"
    "<单据编号 单据类型='0301' 编号长度='12'>\r\n"
    "<前缀 对象名称='部门' 种子='D01'/>\r\n"
    "<分组><前缀 对象名称='Dept' 种子='nested'/></分组>\r\n"
    "<前缀 对象名称='Dept' 种子='later'/>\r\n"
    "<前缀 对象名称='Empty'/>\r\n"
    "<前缀 对象名称='Quoted' 种子='&apos;&amp;&lt;&#x4E2D;&quot;'/>\r\n"
    "</单据编号>";

std::string Seed(const Document& doc, const char* kind) {
  pqxml::Element e = doc.FindElement("前缀", "对象名称", kind);
  if (!e) return "<none>";
  return e.GetAttribute("种子").value_or("<no attribute>");
}

}  // namespace

TEST(XmlDocument, ReadsTheDocumentDescription) {
  auto doc = Document::Load(kDescription);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->DocumentElement().Name(), "单据编号");
  EXPECT_EQ(doc->DocumentElement().GetAttribute("编号长度"), "12");
  EXPECT_EQ(Seed(*doc, "部门"), "D01");
  EXPECT_EQ(Seed(*doc, "Dept"), "nested");  // document order, at any depth
  EXPECT_EQ(Seed(*doc, "dept"), "<none>");  // letter case counts
  EXPECT_EQ(Seed(*doc, "Empty"), "<no attribute>");
  EXPECT_EQ(Seed(*doc, "Quoted"), "'&<中\"");
  EXPECT_EQ(Seed(*doc, "单据类型"), "<none>");
  EXPECT_TRUE(doc->FindElement("单据编号", "单据类型", "0301"));  // the root itself counts
}

TEST(XmlDocument, TextIsUtf8WhateverTheDeclarationSays) {
  auto doc = Document::Load("<?xml version='1.0' encoding='gb2312'?><a b='中文'/>");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->DocumentElement().GetAttribute("b"), "中文");
}

// Short and long texts reach the parser by different ways; each must take what the other
// takes, from the first bytes (a byte order mark) to a text of the length bound. A byte
// more is refused, whatever the text.
TEST(XmlDocument, ByteOrderMarksAndLongTextsAreRead) {
  const std::string longText(pqxml::kMaxTextBytes - 16, 'x');
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"\xef\xbb\xbf<a b='中文'/>", "中文"},
      {std::string("\xff\xfe<\0a\0/\0>\0", 10), std::nullopt},  // UTF-16 by its mark
      {"<a b='1'>" + longText + "</a>", "1"},
      {"\xef\xbb\xbf<a b='2'>" + longText + "</a>", "2"},
  };
  for (const auto& [text, b] : cases) {
    auto doc = Document::Load(text);
    ASSERT_TRUE(doc) << text.substr(0, 40);
    EXPECT_EQ(doc->DocumentElement().GetAttribute("b"), b);
  }
  EXPECT_EQ(Document::Load("\xef\xbb\xbf<a b='2'>" + longText + "x</a>"), nullptr);
  EXPECT_EQ(Document::Load("<a b='1'>" + longText + "<!---->x</a>"), nullptr);
}

// A parser that cannot get memory stops where it is without marking the text as not
// well-formed: the tree builder's document would lack the rest. Here libxml2 gets the
// first block over 1 MB it asks for (its copy of the text) and no other.
TEST(XmlDocument, TextIsRefusedWhenTheParserLacksMemory) {
  static std::atomic<int> largeBlocks{-1};  // counted from 0; -1: none fails
  xmlFreeFunc freeFunc;
  xmlMallocFunc mallocFunc;
  xmlReallocFunc reallocFunc;
  xmlStrdupFunc strdupFunc;
  ASSERT_EQ(xmlMemGet(&freeFunc, &mallocFunc, &reallocFunc, &strdupFunc), 0);
  const auto allocateOrFail = [](std::size_t size) -> void* {
    if (size > (std::size_t{1} << 20) && largeBlocks >= 0 && largeBlocks++ > 0) return nullptr;
    return std::malloc(size);
  };
  ASSERT_EQ(xmlMemSetup(freeFunc, allocateOrFail, reallocFunc, strdupFunc), 0);
  const std::string text = "<a>" + std::string(3'000'000, 'x') + "<b c='1'/></a>";
  largeBlocks = 0;
  auto refused = Document::Load(text);
  const int asked = largeBlocks.exchange(-1);
  auto loaded = Document::Load(text);
  xmlMemSetup(freeFunc, mallocFunc, reallocFunc, strdupFunc);
  EXPECT_GE(asked, 2);  // a block was refused
  EXPECT_EQ(refused, nullptr);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->FindElement("b", "c", "1"));
}

TEST(XmlDocument, NotWellFormedGivesNoDocumentAndPrintsNothing) {
  const char* const cases[] = {
      "",
      "not xml",
      "<a>",
      "<a></b>",
      "<a/><b/>",
      "<a x='1' x='2'/>",
      "<a b='<'/>",
      "<a>&undeclared;</a>",
      "<a b='1' c=2/>",
      "<?xml version='1.0'?>",
      "<a>\xff\xfe</a>",
  };
  for (const char* text : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Document::Load(text), nullptr) << text;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << text;
  }
}

TEST(XmlDocument, RefusesDocumentTypeDeclarations) {
  const char* const cases[] = {
      // external entities: a file and a network address
      "<!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><a b='&x;'>&x;</a>",
      "<!DOCTYPE a [<!ENTITY x SYSTEM 'http://127.0.0.1:9/x'>]><a>&x;</a>",
      "<!DOCTYPE a SYSTEM 'http://127.0.0.1:9/a.dtd'><a/>",
      "<!DOCTYPE a [<!ENTITY % p SYSTEM 'http://127.0.0.1:9/p'> %p;]><a/>",
      // an internal entity, and the classic expansion bomb
      "<!DOCTYPE a [<!ENTITY x 'y'>]><a b='&x;'/>",
      "<!DOCTYPE a [<!ATTLIST a b CDATA 'default'>]><a/>",
  };
  for (const char* text : cases) EXPECT_EQ(Document::Load(text), nullptr) << text;

  std::string bomb = "<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol0 'lollollollollol'>";
  for (int i = 1; i < 10; ++i) {
    bomb += "<!ENTITY lol" + std::to_string(i) + " '";
    for (int j = 0; j < 10; ++j) bomb += "&lol" + std::to_string(i - 1) + ";";
    bomb += "'>";
  }
  bomb += "]><lolz b='&lol9;'>&lol9;</lolz>";
  EXPECT_EQ(Document::Load(bomb), nullptr);
}

TEST(XmlDocument, OneMegabyteAttribute) {
  const std::string value(1 << 20, 'x');
  auto doc = Document::Load("<r><前缀 对象名称='K' 种子='" + value + "'/></r>");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->FindElement("前缀", "对象名称", "K").GetAttribute("种子"), value);
  EXPECT_FALSE(doc->FindElement("前缀", "对象名称", value));
}

// A thread parses every text with the parser it parsed the one before with: a document
// keeps its names and values whatever the thread parses after it (a refused text, a broken
// one, one of so many names that the parser is made anew), and threads parsing at once
// each read their own texts.
TEST(XmlDocument, DocumentsStandWhateverIsParsedAfterThem) {
  auto first = Document::Load(kDescription);
  ASSERT_TRUE(first);
  std::string manyNames = "<r>";
  for (int i = 0; i < 10000; ++i) manyNames += "<n" + std::to_string(i) + "/>";
  manyNames += "</r>";
  for (const std::string& text : {std::string("<!DOCTYPE a [<!ENTITY x 'y'>]><a b='&x;'/>"),
                                  std::string("<a b='1'><c></a>"), manyNames, manyNames}) {
    auto doc = Document::Load(text);
    EXPECT_EQ(doc != nullptr, text == manyNames);
  }
  EXPECT_EQ(first->DocumentElement().Name(), "单据编号");
  EXPECT_EQ(Seed(*first, "部门"), "D01");
  EXPECT_EQ(Seed(*first, "Quoted"), "'&<中\"");

  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 200; ++i) {
        const std::string seed = std::to_string(t) + "-" + std::to_string(i);
        auto doc = Document::Load("<r><前缀 对象名称='K" + std::to_string(i % 3) + "' 种子='" + seed +
                                  "'/></r>");
        if (!doc || Seed(*doc, ("K" + std::to_string(i % 3)).c_str()) != seed) ++wrong;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(XmlDocument, EmptyElementAnswersNothing) {
  pqxml::Element none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Name(), "");
  EXPECT_EQ(none.GetAttribute("x"), std::nullopt);
}

// The parser's check of each attribute against the others of its element grows with the
// square of their number (100,000 on one element took 24 s): such texts are refused
// before they are parsed, by count.
TEST(XmlDocument, AttributesBeyondTheBoundsAreRefusedUnparsed) {
  auto attributes = [](std::size_t n, const char* value = "v") {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += " a" + std::to_string(i) + "='" + value + "'";
    return text;
  };
  auto elements = [&](std::size_t count, std::size_t each) {
    std::string text = "<r>";
    for (std::size_t i = 0; i < count; ++i) text += "<e" + attributes(each) + "/>";
    return text + "</r>";
  };
  const std::size_t perElement = pqxml::kMaxAttributesPerElement;
  struct Case {
    std::string what, text;
    bool loads;
  } cases[] = {
      {"100,000 on one element", "<r" + attributes(100'000) + "/>", false},
      {"one over the bound of an element", "<r" + attributes(perElement + 1) + "/>", false},
      {"at the bound of an element", "<r" + attributes(perElement) + "/>", true},
      {"one over the bound in all",
       "<r>" + elements(pqxml::kMaxAttributes / perElement, perElement) + "<x" +
           attributes(pqxml::kMaxAttributes % perElement + 1) + "/></r>",
       false},
      {"at the bound in all",
       "<r>" + elements(pqxml::kMaxAttributes / perElement, perElement) + "<x" +
           attributes(pqxml::kMaxAttributes % perElement) + "/></r>",
       true},
      // "=" inside values, comments, CDATA and processing instructions is no attribute.
      {"signs that are no attributes",
       "<?pi " + std::string(1000, '=') + "?><r" + attributes(perElement, "==>=") +
           "><!-- " + std::string(1000, '=') + " --><![CDATA[" + std::string(1000, '=') +
           "]]>" + std::string(1000, '=') + "</r>",
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(Document::Load(c.text) != nullptr, c.loads) << c.what;
}
