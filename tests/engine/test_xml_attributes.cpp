// The one-pass reader of attributes against the document it stands in for: over the same
// texts, FindAttributes and Document::Load + FindElement + GetAttribute must refuse the
// same texts and read the same values.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/xml/attributes.h"
#include "platform/xml/document.h"

namespace {

struct Query {
  std::string element, key, keyValue, wanted;
};

Query Seed(std::string kind) { return {"前缀", "对象名称", std::move(kind), "种子"}; }

// The answers as one text: "refused", or per query its value, "<none>" when no element
// matches, "<no attribute>" when the matching one lacks the attribute; joined by "|".
std::string ByDocument(const std::string& text, const std::vector<Query>& queries) {
  auto doc = pqxml::Document::Load(text);
  if (!doc) return "refused";
  std::string answers;
  for (const Query& q : queries) {
    if (!answers.empty()) answers += '|';
    const pqxml::Element e = doc->FindElement(q.element, q.key, q.keyValue);
    answers += !e ? "<none>" : e.GetAttribute(q.wanted).value_or("<no attribute>");
  }
  return answers;
}

std::string ByReader(const std::string& text, const std::vector<Query>& queries) {
  std::vector<pqxml::AttributeQuery> asked(queries.size());
  for (std::size_t i = 0; i < queries.size(); ++i) {
    asked[i].element = queries[i].element;
    asked[i].key = queries[i].key;
    asked[i].keyValue = queries[i].keyValue;
    asked[i].wanted = queries[i].wanted;
  }
  if (!pqxml::FindAttributes(text, asked)) return "refused";
  std::string answers;
  for (const pqxml::AttributeQuery& q : asked) {
    if (!answers.empty()) answers += '|';
    answers += !q.found ? "<none>" : q.value.value_or("<no attribute>");
  }
  return answers;
}

std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string Attributes(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += " a" + std::to_string(i) + "=''";
  return text;
}

// The text in UTF-16 (little end first, with its byte order mark); ASCII only.
std::string Utf16(const std::string& ascii) {
  std::string out = "\xff\xfe";
  for (const char c : ascii) (out += c) += '\0';
  return out;
}

const std::string kPrefix = "<前缀 对象名称='K' 种子='v'/>";

struct Case {
  std::string what, text;
  std::vector<Query> queries;
  std::string expected;
};

std::vector<Case> Cases() {
  const std::vector<Query> k = {Seed("K")};
  const std::vector<Query> kl = {Seed("K"), Seed("L")};
  const std::string longBody(1'500'000, 'x');  // over the push parser's share
  const std::size_t bound = pqxml::kMaxTextBytes;
  // "<r>" + body + kPrefix + "</r>" of the bound's length, the body one text node.
  const std::string boundBody(bound - 7 - kPrefix.size(), 'x');
  // Texts the tree builder would cut short at 10 MB: a text node of 9.9 MB, "&amp;" and
  // 0.2 MB more, which the builder joins into one.
  const std::string joined = std::string(9'900'000, 'x') + "&amp;" + std::string(200'000, 'x');
  // Joined as well, and the whole text within the bound.
  const std::string joinedWithin = std::string(9'900'000, 'x') + "&amp;" + std::string(90'000, 'x');
  const std::vector<Query> pkks = {{"p", "k", "K", "s"}};
  // A UTF-16 text of the given length in bytes: U+4E2D, three bytes in UTF-8, then p.
  auto utf16 = [](std::size_t bytes) {
    const std::string head = Utf16("<r>"), tail = Utf16("<p k='K' s='v'/></r>").substr(2);
    std::string text = head;
    while (text.size() + tail.size() < bytes) text += "\x2d\x4e";
    return text + tail;
  };
  return {
      {"plain", "<r>" + kPrefix + "</r>", kl, "v|<none>"},
      {"the root itself", "<前缀 对象名称='K' 种子='root'/>", k, "root"},
      {"declaration and line ends",
       "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n<r>\r\n" + kPrefix +
           "\r\n</r>\r\n",
       k, "v"},
      // Document type declarations, however small, and entities.
      {"internal subset", "<!DOCTYPE r [<!ENTITY e 'x'>]><r><前缀 对象名称='K' 种子='&e;'/></r>", k,
       "refused"},
      {"external subset", "<!DOCTYPE r SYSTEM 'http://127.0.0.1:9/r.dtd'><r>" + kPrefix + "</r>",
       k, "refused"},
      {"bare doctype", "<!DOCTYPE r><r>" + kPrefix + "</r>", k, "refused"},
      {"undefined entity in 种子", "<r><前缀 对象名称='K' 种子='&e;'/></r>", k, "refused"},
      {"undefined entity after", "<r>" + kPrefix + "&e;</r>", k, "refused"},
      {"predefined entities in 种子", "<r><前缀 对象名称='K' 种子='&amp;&lt;&gt;&apos;&quot;'/></r>",
       k, "&<>'\""},
      {"character references in 种子",
       "<r><前缀 对象名称='K' 种子='&#38;&#x26;&#60;&#x4E2D;&#20013;&#x1F600;'/></r>", k,
       "&&<中中\xF0\x9F\x98\x80"},
      {"an escaped reference is decoded once", "<r><前缀 对象名称='K' 种子='&amp;#38;&amp;amp;'/></r>",
       k, "&#38;&amp;"},
      {"references in 对象名称",
       "<r><前缀 对象名称='A&amp;B' 种子='1'/><前缀 对象名称='&#60;&#x4E2D;&gt;' 种子='2'/>"
       "<前缀 对象名称='&#38;#38;' 种子='3'/></r>",
       {Seed("A&B"), Seed("<中>"), Seed("A&amp;B"), Seed("A&#38;B"), Seed("&#38;")},
       "1|2|<none>|<none>|3"},
      {"white space in values",
       "<r><前缀 对象名称=' K\t' 种子=' a\tb\nc\r\nd&#9;e&#10;f '/></r>",
       {Seed(" K "), Seed(" K\t")}, " a b c d\te\nf |<none>"},
      {"empty 种子", "<r><前缀 对象名称='K' 种子=''/></r>", k, ""},
      {"letter case", "<r><前缀 对象名称='k' 种子='v'/></r>", k, "<none>"},
      {"quotes", "<r><前缀 对象名称=\"K\" 种子=\"it's\"/></r>", k, "it's"},
      // Where the element stands and what it holds.
      {"first of two wins", "<r><前缀 对象名称='K' 种子='1'/><前缀 对象名称='K' 种子='2'/></r>", k, "1"},
      {"nested, in document order",
       "<r><g><h><前缀 对象名称='K' 种子='deep'/></h></g><前缀 对象名称='K' 种子='later'/></r>", k,
       "deep"},
      {"a prefix in a prefix",
       "<r><前缀 对象名称='L' 种子='outer'><前缀 对象名称='K' 种子='inner'/></前缀></r>", kl,
       "inner|outer"},
      {"without 对象名称", "<r><前缀 种子='no kind'/>" + kPrefix + "</r>", k, "v"},
      {"without 种子", "<r><前缀 对象名称='K'/>" + kPrefix + "</r>", k, "<no attribute>"},
      {"attribute order", "<r><前缀 种子='v' 长度='2' 对象名称='K'/></r>", k, "v"},
      {"other elements of the kind", "<r><后缀 对象名称='K' 种子='x'/><前缀x 对象名称='K' 种子='y'/></r>",
       k, "<none>"},
      {"comments, CDATA and processing instructions around",
       "<?pi " + kPrefix + "?><!-- <前缀 对象名称='K' 种子='c'/> --><r><![CDATA[<前缀 对象名称='K' "
       "种子='cd'/>]]><?p <前缀 对象名称='K' 种子='pi'/>?><前缀 对象名称='K' 种子='v'/></r><!-- -->",
       k, "v"},
      // Namespaces.
      {"a prefixed element",
       "<r xmlns:p='urn:p'><p:前缀 对象名称='K' 种子='p'/><前缀 对象名称='K' 种子='v'/></r>",
       {Seed("K"), {"p:前缀", "对象名称", "K", "种子"}}, "v|p"},
      {"a default namespace", "<r xmlns='urn:d'>" + kPrefix + "</r>", k, "v"},
      {"a default namespace on the element", "<r><前缀 xmlns='urn:d' 对象名称='K' 种子='v'/></r>",
       {Seed("K"), {"前缀", "对象名称", "K", "xmlns"}}, "v|<no attribute>"},
      {"an undeclared element prefix", "<r><p:前缀 对象名称='K' 种子='u'/></r>",
       {Seed("K"), {"p:前缀", "对象名称", "K", "种子"}}, "<none>|u"},
      {"declared attribute prefixes",
       "<r xmlns:p='urn:p'><前缀 p:对象名称='K' p:种子='x'/><前缀 对象名称='K' p:种子='y' 种子='z'/></r>",
       {Seed("K"), {"前缀", "对象名称", "K", "p:种子"}, {"前缀", "p:对象名称", "K", "种子"}},
       "z|y|<no attribute>"},
      {"undeclared attribute prefixes",
       "<r><前缀 q:对象名称='K' q:种子='first' 种子='second'/></r>",
       {Seed("K"), {"前缀", "q:对象名称", "K", "种子"}, {"前缀", "对象名称", "K", "q:种子"}},
       "<none>|second|<none>"},
      {"the xml prefix", "<r><前缀 xml:lang='zh' 对象名称='K' 种子='v'/></r>",
       {{"前缀", "对象名称", "K", "xml:lang"}, {"前缀", "对象名称", "K", "lang"}},
       "zh|<no attribute>"},
      {"one attribute in two prefixes of one namespace",
       "<r xmlns:p='u' xmlns:q='u'><前缀 对象名称='K' p:种子='1' q:种子='2'/></r>",
       {{"前缀", "对象名称", "K", "p:种子"}, {"前缀", "对象名称", "K", "q:种子"}}, "1|2"},
      {"an empty prefix declaration", "<r xmlns:p=''><p:前缀 对象名称='K' 种子='e'/></r>",
       {{"p:前缀", "对象名称", "K", "种子"}}, "e"},
      // Faults, wherever they stand.
      {"a second root after", "<r>" + kPrefix + "</r><x/>", k, "refused"},
      {"text after the root", "<r>" + kPrefix + "</r>junk", k, "refused"},
      {"an unclosed element", "<r>" + kPrefix + "<a></r>", k, "refused"},
      {"no end", "<r>" + kPrefix, k, "refused"},
      {"a duplicate attribute", "<r><前缀 对象名称='K' 种子='1' 种子='2'/></r>", k, "refused"},
      {"a NUL byte", std::string("<r>") + kPrefix + std::string(1, '\0') + "</r>", k, "refused"},
      {"no root", "<?xml version='1.0'?><!-- -->", k, "refused"},
      {"empty", "", k, "refused"},
      // Encodings.
      {"byte order mark", "\xef\xbb\xbf<r>" + kPrefix + "</r>", k, "v"},
      {"another encoding declared",
       "<?xml version='1.0' encoding='gb2312'?><r><前缀 对象名称='K' 种子='中文'/></r>", k, "中文"},
      {"Latin-1 declared", "<?xml version='1.0' encoding='ISO-8859-1'?><r><前缀 对象名称='K' 种子='é'/></r>",
       k, "é"},
      {"invalid UTF-8 in 种子", "<r><前缀 对象名称='K' 种子='\xff\xfe'/></r>", k, "refused"},
      {"invalid UTF-8 after", "<r>" + kPrefix + "<!-- \xc3 --></r>", k, "refused"},
      {"UTF-16 by its mark", std::string("\xff\xfe<\0r\0/\0>\0", 10), k, "<none>"},
      // Bounds.
      {"attributes at the bound of an element",
       "<r><前缀 对象名称='K' 种子='v'" + Attributes(pqxml::kMaxAttributesPerElement - 2) + "/></r>",
       k, "v"},
      {"one attribute over it",
       "<r><前缀 对象名称='K' 种子='v'" + Attributes(pqxml::kMaxAttributesPerElement - 1) + "/></r>",
       k, "refused"},
      {"nesting the parser takes", Repeat("<a>", 256) + kPrefix + Repeat("</a>", 256), k, "v"},
      {"nesting one deeper", Repeat("<a>", 257) + kPrefix + Repeat("</a>", 257), k, "refused"},
      {"nesting far deeper", Repeat("<a>", 100'000) + Repeat("</a>", 100'000), k, "refused"},
      {"a long text", "<r>" + longBody + kPrefix + "</r>", k, "v"},
      {"a long text with a fault at its end", "<r>" + kPrefix + longBody + "</r><x/>", k,
       "refused"},
      {"a long text with a byte order mark", "\xef\xbb\xbf<r>" + kPrefix + longBody + "</r>", k,
       "v"},
      {"a text at the length bound", "<r>" + boundBody + kPrefix + "</r>", k, "v"},
      {"a byte over it", "<r>" + boundBody + "x" + kPrefix + "</r>", k, "refused"},
      {"a text node joined across a reference, within the bound",
       "<r>" + joinedWithin + kPrefix + "</r>", k, "v"},
      {"the same with a fault after it", "<r>" + kPrefix + joinedWithin + "</r><x/>", k,
       "refused"},
      {"a text node over 10 MB, a prefix after it", "<r>" + joined + kPrefix + "</r>", k,
       "refused"},
      {"a text node over 10 MB, a second root after it", "<r>" + kPrefix + joined + "</r><x/>",
       k, "refused"},
      {"a text node over 10 MB, an unclosed element after it",
       "<r>" + kPrefix + joined + "<a></r>", k, "refused"},
      {"a text node over 10 MB, a NUL byte after it",
       "<r>" + kPrefix + joined + std::string(1, '\0') + "</r>", k, "refused"},
      {"UTF-16 at its bound", utf16(bound / 3 / 2 * 2), pkks, "v"},
      {"UTF-16 over it", utf16(bound / 3 / 2 * 2 + 2), pkks, "refused"},
      {"a long text nested too deep", Repeat("<a>", 258) + longBody + Repeat("</a>", 258), k,
       "refused"},
  };
}

TEST(XmlAttributes, ReadsWhatTheDocumentReads) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(ByDocument(c.text, c.queries), c.expected) << c.what;
    EXPECT_EQ(ByReader(c.text, c.queries), c.expected) << c.what;
  }
}

// Random damage to a description with references, namespaces and nesting: whatever the
// damage makes of it, both read the same.
TEST(XmlAttributes, DamagedTextsReadAlike) {
  const std::string description =
      "<?xml version='1.0' encoding='utf-8'?>\r\n<单据编号 xmlns:p='urn:p' 编号长度='14'>\r\n"
      "<前缀 对象名称='K' 种子='a&amp;b&#x4E2D;'/><p:前缀 对象名称='K' 种子='p'/>\r\n"
      "<g><前缀 种子='&lt;L&gt;' q:对象名称='L' 对象名称='L'/></g><!-- c --><![CDATA[<x>]]>"
      "<前缀 对象名称='&#38;M' 种子=' m\t'/><?pi x?></单据编号>";
  const std::vector<Query> queries = {Seed("K"), Seed("L"), Seed("&M"),
                                      {"p:前缀", "对象名称", "K", "种子"},
                                      {"前缀", "q:对象名称", "L", "种子"}};
  ASSERT_EQ(ByReader(description, queries), "a&b中|<L>| m |p|<L>");
  std::mt19937 rng(20261216);
  int read = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = description;
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = rng() % text.size();
      switch (rng() % 4) {
        case 0: text[at] = static_cast<char>(rng() % 256); break;
        case 1: text.erase(at, 1 + rng() % 8); break;
        case 2: text.insert(at, 1, "<>&;#'\"/=:x\x80"[rng() % 12]); break;
        case 3: text.insert(at, description.substr(rng() % description.size(), rng() % 40)); break;
      }
    }
    const std::string expected = ByDocument(text, queries);
    EXPECT_EQ(ByReader(text, queries), expected) << text;
    read += expected != "refused";
  }
  EXPECT_GT(read, 100);  // the damage leaves many texts readable
}

// A thread reads every text with the parser it read the one before with, documents
// included: what one parse leaves in it (a refused text, a stopped one, a document) must
// not reach the next, and threads reading at once each read their own texts.
TEST(XmlAttributes, ThreadsReadTheirOwnTexts) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 300; ++i) {
        const std::string kind = "K" + std::to_string(i % 3);
        const std::string seed = std::to_string(t) + "-" + std::to_string(i);
        const std::string text = "<r><前缀 对象名称='" + kind + "' 种子='" + seed + "&amp;'/></r>";
        const std::vector<Query> q = {Seed(kind), Seed("K")};
        const std::string expected = seed + "&|<none>";
        switch (i % 4) {
          case 0:
            if (ByReader("<!DOCTYPE r><r/>", q) != "refused") ++wrong;
            break;
          case 1:
            if (ByReader(Repeat("<a>", 300), q) != "refused") ++wrong;
            break;
          case 2:
            if (ByDocument(text, q) != expected) ++wrong;
            break;
          default:
            break;
        }
        if (ByReader(text, q) != expected) ++wrong;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
