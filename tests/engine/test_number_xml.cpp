// The document description comes from outside: texts that are not well-formed, and
// well-formed texts built to attack a parser, must give the empty result without a crash,
// and a text that does not load records nothing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ModError.h"
#include "engine/clsBillNumber.h"
#include "platform/com/dispatch_object.h"
#include "platform/xml/attributes.h"
#include "platform/xml/document.h"
#include "platform/xml/scanner.h"

namespace {

constexpr std::int32_t kUntouched = 4242;

// An engine with two used slots and no connection: whatever reaches the counter fails,
// so no text can yield a code.
pqcom::ComPtr<clsBillNumber> Engine() {
  auto engine = pqcom::MakeObject<clsBillNumber>();
  engine->CardNumber = "01";
  engine->Prefix1 = "客户";
  engine->Prefix1Len = 2;
  engine->Prefix2 = "日期";
  engine->Prefix2Len = 8;
  engine->Prefix2Rule = "年月日";
  engine->GlideLen = 4;
  return engine;
}

const std::string kValid =
    "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n"
    "<单据编号 单据类型='01' 编号长度='14'>\r\n"
    "<前缀 对象名称='客户' 对象类型='1' 长度='2' 种子='C001'/>\r\n"
    "<前缀 对象名称='日期' 对象类型='2' 长度='8' 种子='2005-08-10T09:30:00'/>\r\n"
    "</单据编号>";

std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::vector<std::string> HostileTexts() {
  std::vector<std::string> texts = {
      "",
      "<",
      "not xml at all",
      kValid.substr(0, kValid.size() / 2),
      kValid + "<单据编号/>",  // a second root
      "<单据编号><前缀 对象名称='客户' 种子='01'></单据编号>",
      "<单据编号><前缀 对象名称='客户' 种子='01' 种子='02'/></单据编号>",
      "<单据编号><前缀 对象名称='客户' 种子='a<b'/></单据编号>",
      "<单据编号><前缀 对象名称='客户' 种子='&undefined;'/></单据编号>",
      std::string("<单据编号><前缀 对象名称='客户' 种子='0") + '\0' + "'/></单据编号>",
      "<单据编号><前缀 对象名称='客户' 种子='\xff\xfe'/></单据编号>",
      // Entity expansion ("billion laughs").
      "<?xml version='1.0'?><!DOCTYPE d [<!ENTITY a 'aaaaaaaaaa'>"
      "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
      "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'><!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>"
      "<!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'><!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'>]>"
      "<单据编号><前缀 对象名称='客户' 种子='&g;'/><前缀 对象名称='日期' 种子='2005-08-10'/>"
      "</单据编号>",
      // External entities and an external DTD.
      "<?xml version='1.0'?><!DOCTYPE d [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
      "<单据编号><前缀 对象名称='客户' 种子='&x;'/></单据编号>",
      "<?xml version='1.0'?><!DOCTYPE d SYSTEM 'http://127.0.0.1:9/d.dtd'>"
      "<单据编号><前缀 对象名称='客户' 种子='01'/></单据编号>",
      "<?xml version='1.0'?><!DOCTYPE d [<!ENTITY % p SYSTEM 'http://127.0.0.1:9/p'>%p;]>"
      "<单据编号/>",
      // A text beyond the length bound (pqxml::kMaxTextBytes), refused before it is parsed.
      "<单据编号><前缀 对象名称='客户' 种子='" + std::string(20'000'000, '1') + "'/></单据编号>",
      // Nesting far deeper than any description.
      Repeat("<a>", 100'000) + Repeat("</a>", 100'000),
  };
  return texts;
}

TEST(NumberDescription, TextThatDoesNotLoadGivesEmptyAndRecords5) {
  auto engine = Engine();
  for (const std::string& text : HostileTexts()) {
    SetLastErr(kUntouched);
    EXPECT_EQ(engine->GetNumber(text, true), "") << text.substr(0, 80);
    EXPECT_EQ(GetLastErr(), pqcom::err::kInvalidProcedureCall) << text.substr(0, 80);
  }
}

TEST(NumberDescription, HugeWellFormedValueGivesEmptyWithoutCrash) {
  auto engine = Engine();
  const std::string text = "<单据编号><前缀 对象名称='客户' 种子='" + std::string(1'000'000, 'C') +
                           "'/><前缀 对象名称='日期' 种子='2005-08-10'/></单据编号>";
  EXPECT_EQ(engine->GetNumber(text, false), "");
}

// The component's own descriptions, their seeds filled in as a host fills them, are read
// by the scanner in front of the parser, with the parser's answers: if they stopped being
// plain enough for it, every request would silently pay for a full parse again.
TEST(NumberDescription, OwnDescriptionsAreReadByTheScanner) {
  auto engine = Engine();
  engine->Prefix3 = "常量";
  engine->Prefix3Len = 2;
  engine->Prefix3Rule = "FH";
  engine->Glide = "日期";
  std::string text = engine->GetBillFormat();
  const std::vector<std::string> seeds = {"C001", "2005-08-10T09:30:00", "FH"};
  std::size_t at = 0;
  for (const std::string& seed : seeds) {
    at = text.find("种子=''", at);
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at += 8, seed);
  }
  ASSERT_EQ(text.find("种子=''", at), std::string::npos) << text;

  const std::vector<std::string_view> kinds = {"客户", "日期", "常量"};
  std::vector<pqxml::AttributeQuery> queries(kinds.size());
  for (std::size_t i = 0; i < queries.size(); ++i) {
    queries[i].element = "前缀";
    queries[i].key = "对象名称";
    queries[i].keyValue = kinds[i];
    queries[i].wanted = "种子";
  }
  auto parsed = queries;
  ASSERT_TRUE(pqxml::detail::ParseAttributes(text, parsed)) << text;
  ASSERT_TRUE(pqxml::detail::ScanAttributes(text, queries)) << text;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    EXPECT_EQ(queries[i].value, seeds[i]);
    EXPECT_EQ(parsed[i].value, seeds[i]);
  }

  // The request itself goes the same way.
  const std::uint64_t before = pqxml::detail::ScannedTextsOfThisThread();
  engine->GetNumber(text, false);
  EXPECT_EQ(pqxml::detail::ScannedTextsOfThisThread(), before + 1);
}

// Random damage to a valid description: never a crash, never a code (there is no
// counter), and 5 is recorded exactly when the damaged text does not load.
TEST(NumberDescription, DamagedDescriptionsNeverCrash) {
  auto engine = Engine();
  std::mt19937 rng(20050810);
  for (int round = 0; round < 3000; ++round) {
    std::string text = kValid;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = rng() % text.size();
      switch (rng() % 4) {
        case 0: text[at] = static_cast<char>(rng() % 256); break;
        case 1: text.erase(at, 1 + rng() % 8); break;
        case 2: text.insert(at, 1, "<>&'\"/=\x80"[rng() % 8]); break;
        case 3: text.resize(at); break;
      }
    }
    const bool loads = pqxml::Document::Load(text) != nullptr;
    SetLastErr(kUntouched);
    EXPECT_EQ(engine->GetNumber(text, false), "") << text;
    // The request reads the description without a document: it refuses what does not load
    // and nothing else.
    EXPECT_EQ(GetLastErr() == pqcom::err::kInvalidProcedureCall, !loads) << text;
  }
}

}  // namespace
