// The one-pass reader of attributes against the document it stands in for: over the same
// texts, FindAttributes (the scanner in front of the parser), the parser's pass alone and
// Document::Load + FindElement + GetAttribute must refuse the same texts and read the same
// values, and the scanner, where it takes a text, must read what they read.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/xml/attributes.h"
#include "platform/xml/document.h"
#include "platform/xml/scanner.h"

namespace {

// One lookup: the first element named `element` whose attribute `key` holds `keyValue`, and from
// it the attribute `wanted`. ByDocument passes the first three to FindElement and the last to
// GetAttribute, and Answers copies all four into the reader's own query form.
struct Query {
  std::string element, key, keyValue, wanted;
};

// The query most cases ask: the 种子 of the 前缀 whose 对象名称 is `kind`. `kind` is taken by value and
// moved into the aggregate.
Query Seed(std::string kind) { return {"前缀", "对象名称", std::move(kind), "种子"}; }

// The answers as one text: "refused", or per query its value, "<none>" when no element
// matches, "<no attribute>" when the matching one lacks the attribute; joined by "|".
std::string ByDocument(const std::string& text, const std::vector<Query>& queries) {
  // An empty result from Load counts as a refusal, and then the whole answer is the one word
  // "refused", whatever the number of queries.
  auto doc = pqxml::Document::Load(text);
  if (!doc) return "refused";
  std::string answers;
  for (const Query& q : queries) {
    // A separator goes before every answer but the first, so n queries give n answers and n-1
    // bars, and no queries give an empty text.
    if (!answers.empty()) answers += '|';
    const pqxml::Element e = doc->FindElement(q.element, q.key, q.keyValue);
    // An Element that tests false means no element matched. A matching element without the wanted
    // attribute gives "<no attribute>", so an empty value ("") stays apart from a missing one.
    answers += !e ? "<none>" : e.GetAttribute(q.wanted).value_or("<no attribute>");
  }
  return answers;
}

using Reading = bool (*)(std::string_view, std::span<pqxml::AttributeQuery>);

// The answers of one of the readers of attributes; `no` when it returns false.
std::string Answers(Reading read, const std::string& text, const std::vector<Query>& queries,
                    const std::string& no = "refused") {
  // The queries are copied into the reader's AttributeQuery form. The reader fills `found` and
  // `value` of each in place, so `asked` must keep the order of `queries` for the answers to line
  // up.
  std::vector<pqxml::AttributeQuery> asked(queries.size());
  for (std::size_t i = 0; i < queries.size(); ++i) {
    asked[i].element = queries[i].element;
    asked[i].key = queries[i].key;
    asked[i].keyValue = queries[i].keyValue;
    asked[i].wanted = queries[i].wanted;
  }
  // A false return drops whatever the reader has filled in so far. `no` is "refused" for the
  // parser and the full reader and kGaveUp for the scanner, so the scanner giving up is never
  // taken for a refusal of the text.
  if (!read(text, asked)) return no;
  std::string answers;
  for (const pqxml::AttributeQuery& q : asked) {
    if (!answers.empty()) answers += '|';
    // Same wording as ByDocument, so the answers of every reader can be compared as plain strings.
    answers += !q.found ? "<none>" : q.value.value_or("<no attribute>");
  }
  return answers;
}

// FindAttributes is the reader callers use, with the scanner in front of the parser, so its answer
// must match the document's on every text.
std::string ByReader(const std::string& text, const std::vector<Query>& queries) {
  return Answers(pqxml::FindAttributes, text, queries);
}

// A word no reader's answers can form, since a real answer is either "refused" or built from
// values and the markers.
const std::string kGaveUp = "gave up";

std::string ByScanner(const std::string& text, const std::vector<Query>& queries) {
  // For ScanAttributes a false return means it gave up and left the text to the parser; it does
  // not by itself say the text is bad.
  return Answers(pqxml::detail::ScanAttributes, text, queries, kGaveUp);
}

// The one answer of every reader (the scanner's where it takes the text), or a failure.
std::string Agreed(const std::string& text, const std::vector<Query>& queries) {
  // The document's answer is the reference. The parser alone and the full reader must equal it,
  // with the text as the failure message, and it is what the function returns, so a caller's
  // comparison with an expected answer checks the document too.
  const std::string answers = ByDocument(text, queries);
  EXPECT_EQ(Answers(pqxml::detail::ParseAttributes, text, queries), answers) << text;
  EXPECT_EQ(ByReader(text, queries), answers) << text;
  const std::string scanned = ByScanner(text, queries);
  // The scanner may give up on any text. Only when it answers is it held to the document's answer.
  if (scanned != kGaveUp) {
    EXPECT_EQ(scanned, answers) << text;
  }
  return answers;
}

// n copies of `s`; n = 0 gives an empty text.
std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// n distinct empty attributes, " a0=''", " a1=''" and so on, so none is ever a duplicate. A 前缀
// already carries two, so adding kMaxAttributesPerElement - 2 of them gives an element with
// exactly the bound.
std::string Attributes(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += " a" + std::to_string(i) + "=''";
  return text;
}

// The text in UTF-16 (little end first, with its byte order mark); ASCII only.
std::string Utf16(const std::string& ascii) {
  // The mark FF FE comes first, then each byte followed by a zero byte: "<r" gives FF FE 3C 00 72
  // 00. A byte above 0x7F would come out as the wrong character.
  std::string out = "\xff\xfe";
  for (const char c : ascii) (out += c) += '\0';
  return out;
}

// The element most cases embed; Seed("K") reads "v" from it.
const std::string kPrefix = "<前缀 对象名称='K' 种子='v'/>";

// One table row: a label for failures, the text, its queries and the joined answer every reader
// must give.
struct Case {
  std::string what, text;
  std::vector<Query> queries;
  std::string expected;
};

std::vector<Case> Cases() {
  const std::vector<Query> k = {Seed("K")};
  const std::vector<Query> kl = {Seed("K"), Seed("L")};
  const std::string longBody(1'500'000, 'x');  // over the push parser's share
  // In boundBody below, 7 is the length of "<r>" (3) plus "</r>" (4), and kPrefix.size() counts
  // bytes, three for each of its Chinese characters. The whole text is then exactly `bound` bytes,
  // and one more x makes it one over.
  const std::size_t bound = pqxml::kMaxTextBytes;
  // "<r>" + body + kPrefix + "</r>" of the bound's length, the body one text node.
  const std::string boundBody(bound - 7 - kPrefix.size(), 'x');
  // Texts the tree builder would cut short at 10 MB: a text node of 9.9 MB, "&amp;" and
  // 0.2 MB more, which the builder joins into one.
  const std::string joined = std::string(9'900'000, 'x') + "&amp;" + std::string(200'000, 'x');
  // Joined as well, and the whole text within the bound.
  const std::string joinedWithin = std::string(9'900'000, 'x') + "&amp;" + std::string(90'000, 'x');
  // The UTF-16 cases use an ASCII query, since Utf16 turns ASCII only.
  const std::vector<Query> pkks = {{"p", "k", "K", "s"}};
  // A UTF-16 text of the given length in bytes: U+4E2D, three bytes in UTF-8, then p.
  auto utf16 = [](std::size_t bytes) {
    // The tail drops its own byte order mark with substr(2), so only the head carries one. Head (8
    // bytes) and tail (40 bytes) are both even and the padding grows by 2, so an even `bytes` of
    // at least 48 yields exactly that many bytes.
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

// Agreed already reports any reader that differs from the document, with the text; this comparison
// checks the document's answer against the table and labels it with `what`.
TEST(XmlAttributes, ReadsWhatTheDocumentReads) {
  for (const Case& c : Cases()) EXPECT_EQ(Agreed(c.text, c.queries), c.expected) << c.what;
}

// Random damage to a description with references, namespaces and nesting: whatever the
// damage makes of it, both read the same.
TEST(XmlAttributes, DamagedTextsReadAlike) {
  // The undamaged text mixes a declaration, CRLF line ends, entity and character references, a
  // declared prefix, a nested element carrying an undeclared prefix, a comment, CDATA and a
  // processing instruction, so damage can strike any of them.
  const std::string description =
      "<?xml version='1.0' encoding='utf-8'?>\r\n<单据编号 xmlns:p='urn:p' 编号长度='14'>\r\n"
      "<前缀 对象名称='K' 种子='a&amp;b&#x4E2D;'/><p:前缀 对象名称='K' 种子='p'/>\r\n"
      "<g><前缀 种子='&lt;L&gt;' q:对象名称='L' 对象名称='L'/></g><!-- c --><![CDATA[<x>]]>"
      "<前缀 对象名称='&#38;M' 种子=' m\t'/><?pi x?></单据编号>";
  // The last two queries reach the nested element and the prefixed one, so the namespace rules are
  // compared on damaged texts too.
  const std::vector<Query> queries = {Seed("K"), Seed("L"), Seed("&M"),
                                      {"p:前缀", "对象名称", "K", "种子"},
                                      {"前缀", "q:对象名称", "L", "种子"}};
  // The baseline must hold before any damage, since every round is derived from this text. The tab
  // in ' m\t' reads as a space, and the L element answers both the plain and the q: query because
  // it carries both attributes.
  ASSERT_EQ(ByReader(description, queries), "a&b中|<L>| m |p|<L>");
  // A fixed seed makes every run build the same 3000 texts, so a failing text comes back on the
  // next run.
  std::mt19937 rng(20261216);
  int read = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = description;
    // One to three edits a round.
    const int edits = 1 + static_cast<int>(rng() % 3);
    // The emptiness check stops before `rng() % text.size()` could divide by zero after an erase
    // has emptied the text.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = rng() % text.size();
      // Four kinds of edit: overwrite a byte with any value, erase 1 to 8 bytes (erase stops at
      // the end), insert one of the 12 markup bytes of the literal (the index never reaches its
      // closing NUL), or insert up to 39 bytes copied from elsewhere in the description (substr
      // stops at its end).
      switch (rng() % 4) {
        case 0: text[at] = static_cast<char>(rng() % 256); break;
        case 1: text.erase(at, 1 + rng() % 8); break;
        case 2: text.insert(at, 1, "<>&;#'\"/=:x\x80"[rng() % 12]); break;
        case 3: text.insert(at, description.substr(rng() % description.size(), rng() % 40)); break;
      }
    }
    // Counts the texts the document reads; whether the other readers agree is checked inside
    // Agreed.
    read += Agreed(text, queries) != "refused";
  }
  // Without this floor the test could pass while comparing almost nothing but refusals.
  EXPECT_GT(read, 100);  // the damage leaves many texts readable
}

// Where a hand-written scanner errs: each text through every reader, held to one answer,
// and whether the scanner takes it (a text it takes must be one the parser reads alike; a
// text the parser refuses it must give up on).
TEST(XmlAttributes, ScannerEdgeCases) {
  // `scanned` states whether ScanAttributes must answer the text rather than give up.
  struct Edge {
    std::string what, text, expected;
    bool scanned;
  };
  // The same element as kPrefix.
  const std::string v = "<前缀 对象名称='K' 种子='v'/>";
  // The seed goes into 种子 unescaped, so each row tests the rules for values directly.
  auto in = [](const std::string& seed) { return "<r><前缀 对象名称='K' 种子='" + seed + "'/></r>"; };
  // A declaration in front of an otherwise plain document.
  auto declared = [&](const std::string& declaration) { return declaration + "<r>" + v + "</r>"; };
  // Rows expecting "v" with `scanned` false show what the scanner leaves to the parser even though
  // the text is good: character references, tabs or line ends in values, colons in names, a
  // default namespace, a byte order mark, a comment after the root, other versions or encodings,
  // and its own bounds of 32 levels, 64 attributes and long text.
  const std::vector<Edge> edges = {
      {"plain", "<r>" + v + "</r>", "v", true},
      // Character data.
      {"]]> in text", "<r>a]]>b" + v + "</r>", "refused", false},
      {"]] without >", "<r>]]a]" + v + "]]</r>", "v", true},
      {"]]> in a value", in("]]>"), "]]>", true},
      {"> in text and in a value", "<r>a>b" + in(">").substr(3), ">", true},
      {"predefined entities in text", "<r>&lt;&amp;&gt;&apos;&quot;" + v + "</r>", "v", true},
      {"a character reference in text", "<r>&#60;" + v + "</r>", "v", false},
      {"an undefined entity in text", "<r>&x;" + v + "</r>", "refused", false},
      {"a bare & in text", "<r>a & b" + v + "</r>", "refused", false},
      {"a control character in text", "<r>\x01" + v + "</r>", "refused", false},
      {"DEL and NEL in text", "<r>\x7f\xc2\x85" + v + "</r>", "v", true},
      {"a NUL after the root", "<r>" + v + std::string("</r>\0", 5), "refused", false},
      // Values.
      {"predefined entities in a value", in("&amp;&lt;&gt;&apos;&quot;"), "&<>'\"", true},
      {"an entity without ;", in("&amp"), "refused", false},
      {"a bare & in a value", in("a&b"), "refused", false},
      {"a character reference in a value", in("&#x4E2D;"), "中", false},
      {"< in a value", in("a<b"), "refused", false},
      {"a tab in a value", in("a\tb"), "a b", false},
      {"a line end in a value", in("a\r\nb"), "a b", false},
      {"the other quote in a value", "<r><前缀 对象名称='K' 种子=\"it's\"/></r>", "it's", true},
      {"an unclosed value", "<r><前缀 对象名称='K' 种子='v/></r>", "refused", false},
      {"a value without quotes", "<r><前缀 对象名称='K' 种子=v/></r>", "refused", false},
      {"an attribute without a value", "<r><前缀 对象名称='K' 种子/></r>", "refused", false},
      {"a duplicate attribute", "<r><前缀 对象名称='K' 种子='1' 种子='1'/></r>", "refused", false},
      {"no space between attributes", "<r><前缀 对象名称='K'种子='v'/></r>", "refused", false},
      {"white space around =", "<r><前缀 对象名称 = 'K'\r\n 种子\t=\n'v' /></r>", "v", true},
      // UTF-8 and the characters XML allows.
      {"an overlong 2-byte form", in("\xc0\xaf"), "refused", false},
      {"an overlong 3-byte form", in("\xe0\x80\xaf"), "refused", false},
      {"an overlong 4-byte form", in("\xf0\x80\x80\xaf"), "refused", false},
      {"a surrogate", in("\xed\xa0\x80"), "refused", false},
      {"U+FFFE", in("\xef\xbf\xbe"), "refused", false},
      {"U+FFFF", in("\xef\xbf\xbf"), "refused", false},
      {"U+FFFD", in("\xef\xbf\xbd"), "\xef\xbf\xbd", true},
      {"U+10FFFF", in("\xf4\x8f\xbf\xbf"), "\xf4\x8f\xbf\xbf", true},
      {"past U+10FFFF", in("\xf4\x90\x80\x80"), "refused", false},
      {"a cut sequence", in("\xe4\xb8"), "refused", false},
      {"a stray continuation byte", in("\x80"), "refused", false},
      {"a control character in a value", in("\x1f"), "refused", false},
      // Names.
      {"a name beginning with a digit", "<r><1a/>" + v + "</r>", "refused", false},
      {"a name beginning with -", "<r><-a/>" + v + "</r>", "refused", false},
      {"a name beginning with .", "<r><.a/>" + v + "</r>", "refused", false},
      {"an attribute name beginning with a digit", "<r 1a=''>" + v + "</r>", "refused", false},
      {"digits, - and . after the first", "<r a1-.b=''><_x.-9/>" + v + "</r>", "v", true},
      {"a name with a colon", "<p:r>" + v + "</p:r>", "v", false},
      {"a default namespace", "<r xmlns='urn:r'>" + v + "</r>", "v", false},
      {"a name beginning with xml", "<xmlr>" + v + "</xmlr>", "v", false},
      {"U+4E00 and U+9FA5, the ends of the ideographs taken", "<一龥>" + v + "</一龥>", "v", true},
      {"U+4DFF and U+9FA6, name characters of the fifth edition only",
       "<r><\xe4\xb7\xbf/><\xe9\xbe\xa6/>" + v + "</r>", "v", false},
      {"U+00B7 in a name", "<r><a\xc2\xb7/>" + v + "</r>", "v", false},
      {"no-break space after a name", "<r\xc2\xa0/>", "refused", false},
      {"an empty name", "<>" + v + "</>", "refused", false},
      {"space before a name", "< r>" + v + "</r>", "refused", false},
      // Tags.
      {"a mismatched end tag", "<r>" + v + "</s>", "refused", false},
      {"an end tag one letter longer", "<r>" + v + "</rr>", "refused", false},
      {"an end tag one letter shorter", "<rr>" + v + "</r>", "refused", false},
      {"crossed tags", "<r><a><b></a></b>" + v + "</r>", "refused", false},
      {"space before > of an end tag", "<r>" + v + "</r \r\n>", "v", true},
      {"space after </", "<r>" + v + "</ r>", "refused", false},
      {"space between / and >", "<r>" + v + "<a/ ></r>", "refused", false},
      {"an unended end tag", "<r>" + v + "</r", "refused", false},
      // The document around its root.
      {"text before the root", "x<r>" + v + "</r>", "refused", false},
      {"text after the root", "<r>" + v + "</r>x", "refused", false},
      {"two roots", "<r>" + v + "</r><r/>", "refused", false},
      {"white space around the root", "\r\n \t<r>" + v + "</r>\r\n ", "v", true},
      {"empty", "", "refused", false},
      {"only white space", " \r\n", "refused", false},
      {"only a declaration", "<?xml version='1.0'?>", "refused", false},
      {"a comment after the root", "<r>" + v + "</r><!---->", "v", false},
      {"a byte order mark", "\xef\xbb\xbf<r>" + v + "</r>", "v", false},
      // Declarations.
      {"the component's declaration",
       declared("<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n"), "v", true},
      {"double quotes and extra space",
       declared("<?xml  version = \"1.0\"\tencoding=\"UTF-8\"\r\n standalone=\"no\" ?>"), "v",
       true},
      {"version alone", declared("<?xml version=\"1.0\"?>"), "v", true},
      {"version and standalone", declared("<?xml version='1.0' standalone='no'?>"), "v", true},
      {"mixed quotes", declared("<?xml version='1.0\"?>"), "refused", false},
      {"no space before encoding", declared("<?xml version='1.0'encoding='utf-8'?>"), "refused",
       false},
      {"no space before standalone",
       declared("<?xml version='1.0' encoding='utf-8'standalone='yes'?>"), "v", false},
      {"standalone before encoding",
       declared("<?xml version='1.0' standalone='yes' encoding='utf-8'?>"), "refused", false},
      {"standalone maybe", declared("<?xml version='1.0' standalone='maybe'?>"), "refused",
       false},
      {"no version", declared("<?xml encoding='utf-8'?>"), "refused", false},
      {"version 1.1", declared("<?xml version='1.1'?>"), "v", false},
      {"another encoding", declared("<?xml version='1.0' encoding='gb2312'?>"), "v", false},
      {"space before the declaration", declared(" <?xml version='1.0'?>"), "refused", false},
      {"an upper-case declaration", declared("<?XML version='1.0'?>"), "refused", false},
      {"no space after <?xml", declared("<?xmlversion='1.0'?>"), "refused", false},
      {"two declarations", declared("<?xml version='1.0'?><?xml version='1.0'?>"), "refused",
       false},
      // The scanner's own bounds, the parser's much further.
      {"nesting the scanner takes", Repeat("<a>", 32) + v + Repeat("</a>", 32), "v", true},
      {"nesting past it", Repeat("<a>", 33) + v + Repeat("</a>", 33), "v", false},
      {"attributes the scanner takes", "<r" + Attributes(64) + ">" + v + "</r>", "v", true},
      {"attributes past it", "<r" + Attributes(65) + ">" + v + "</r>", "v", false},
      {"a text past its length", "<r>" + std::string(40'000, 'x') + v + "</r>", "v", false},
  };
  // Each edge asks only Seed("K"), so its expected text is one answer or "refused".
  for (const Edge& e : edges) {
    EXPECT_EQ(Agreed(e.text, {Seed("K")}), e.expected) << e.what;
    // Holding the scanner's choice to the table stops it passing by giving up on everything, or by
    // taking a text the table leaves to the parser.
    EXPECT_EQ(ByScanner(e.text, {Seed("K")}) != kGaveUp, e.scanned) << e.what;
  }
}

// Random damage to a description as the component writes it (nothing but what the scanner
// takes), so that most damaged texts are read far before the scanner takes or gives them
// up: every reader gives one answer.
TEST(XmlAttributes, DamagedWrittenTextsReadAlike) {
  // A description in the form the component writes, with every part in the form the scanner takes,
  // as the assertion below checks; "C&amp;1" reads as "C&1" and 无 matches nothing.
  const std::string written =
      "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n"
      "<单据编号 单据类型='01' 编号长度='14' 起用日期='False' 允许手工修改='True' 重号自动重取='False' "
      "收发标志流水='False' 起始值='1' 收发单据类型='0' 流水依据='单据类型 日期' 流水依据长度='4' "
      "cSeed=''>\r\n"
      "<前缀 对象名称='客户' 对象类型='1' 长度='4' 规则='' 用途='0' 源表名='Customer' "
      "源表字段名='cCusCode' 档案表名='' 档案表字段名='' 档案分类字段名='' 分类表名='' "
      "分类表分类字段名称='' 种子='C&amp;1'/>\r\n"
      "<前缀 对象名称='日期' 对象类型='2' 长度='8' 规则='年月日' 用途='0' 源表名='' 源表字段名='' "
      "档案表名='' 档案表字段名='' 档案分类字段名='' 分类表名='' 分类表分类字段名称='' "
      "种子='2026-12-16T10:30:00'/>\r\n"
      "<前缀 对象名称='常量' 对象类型='5' 长度='2' 规则='FH' 用途='0' 源表名='' 源表字段名='' "
      "档案表名='' 档案表字段名='' 档案分类字段名='' 分类表名='' 分类表分类字段名称='' 种子='FH'/>\r\n"
      "</单据编号>";
  const std::vector<Query> queries = {Seed("客户"), Seed("日期"), Seed("常量"), Seed("无")};
  ASSERT_EQ(ByScanner(written, queries), "C&1|2026-12-16T10:30:00|FH|<none>");
  // Markup bytes, white space, name characters, and bytes that are UTF-8 continuation or lead
  // bytes, so an edit can break a character or a tag at its most sensitive point.
  const std::string specials = "<>&;'\"/=] \t\r\n:x1-.\x80\xbf\xc0\xe4\xed\xef";
  std::mt19937 rng(20261217);
  int read = 0, scanned = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = written;
    // One or two edits, fewer than in the test above, so more texts stay close to the scanner's
    // form.
    const int edits = 1 + static_cast<int>(rng() % 2);
    // Below, while a byte is a continuation byte (10xxxxxx), `at` steps back with chance 7 in 8
    // each step, so most edits land on a character's first byte and a few split a sequence.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      // Mostly at the start of a character, as a writer's damage would be.
      std::size_t at = rng() % text.size();
      while (rng() % 8 != 0 && at > 0 && (text[at] & 0xC0) == 0x80) --at;
      // Seven kinds of edit, the last two mild ones that often leave the text readable.
      switch (rng() % 7) {
        case 0: text[at] = static_cast<char>(rng() % 256); break;
        // A special byte overwritten in place, often making a tag or a UTF-8 sequence invalid.
        case 1: text[at] = specials[rng() % specials.size()]; break;
        case 2: text.erase(at, 1 + rng() % 8); break;
        case 3: text.insert(at, 1, specials[rng() % specials.size()]); break;
        // Up to 39 bytes copied from another place in the written text, which can duplicate
        // attributes or tags.
        case 4: text.insert(at, written.substr(rng() % written.size(), rng() % 40)); break;
        // Damage a writer might do and a reader must still take: letters and white space.
        case 5: text[at] = "a1 \n"[rng() % 4]; break;
        case 6: text.insert(at, 1, "a1 \n"[rng() % 4]); break;
      }
    }
    // Counts the texts the document reads; agreement among readers is checked inside Agreed.
    read += Agreed(text, queries) != "refused";
    // Counts the texts the scanner itself answers; Agreed has already held those answers to the
    // document's.
    scanned += ByScanner(text, queries) != kGaveUp;
  }
  // The damage leaves many texts readable, and many of those plain.
  EXPECT_GT(read, 200);
  // Ensures the scanner answers a good share of damaged texts rather than giving up on nearly all
  // of them.
  EXPECT_GT(scanned, 175);
}

// A thread reads every text with the parser it read the one before with, documents
// included: what one parse leaves in it (a refused text, a stopped one, a document) must
// not reach the next, and threads reading at once each read their own texts.
TEST(XmlAttributes, ThreadsReadTheirOwnTexts) {
  // Eight threads of 300 rounds each read at once.
  std::vector<std::thread> threads;
  // Atomic because every thread counts wrong answers into it.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 300; ++i) {
        const std::string kind = "K" + std::to_string(i % 3);
        // The seed differs for each thread and round, so an answer carried over from another
        // thread or an earlier text would show as wrong.
        const std::string seed = std::to_string(t) + "-" + std::to_string(i);
        // The "&amp;" makes every reader decode a reference, so the expected value ends in "&".
        const std::string text = "<r><前缀 对象名称='" + kind + "' 种子='" + seed + "&amp;'/></r>";
        const std::vector<Query> q = {Seed(kind), Seed("K")};
        const std::string expected = seed + "&|<none>";
        // Before each check of the reader, a different parse runs on the same thread: a refused
        // doctype, an unclosed deep nesting, a full document, or the parser alone.
        switch (i % 4) {
          case 0:
            if (ByReader("<!DOCTYPE r><r/>", q) != "refused") ++wrong;
            break;
          case 1:
            // 300 levels, deeper than the parser takes and never closed, so the parse stops with a
            // refusal.
            if (ByReader(Repeat("<a>", 300), q) != "refused") ++wrong;
            break;
          case 2:
            if (ByDocument(text, q) != expected) ++wrong;
            break;
          default:
            if (Answers(pqxml::detail::ParseAttributes, text, q) != expected) ++wrong;
            break;
        }
        // Whatever the parse before left behind, the reader must still give this text's own
        // answer.
        if (ByReader(text, q) != expected) ++wrong;
      }
    });
  // All threads are joined before `wrong` is read, so every increment is counted.
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
