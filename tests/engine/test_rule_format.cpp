// The rule description, byte for byte: each rule of the table below is loaded from the
// account and described, and the text must equal the expected one, written out by hand.
// Every description must also load as XML and give its values back unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/clsBillComponent.h"
#include "engine/clsBillNumber.h"
#include "platform/com/dispatch_object.h"
#include "platform/xml/document.h"
#include "tests/engine/test_rule_support.h"

namespace {

using pqcom::Variant;
using ruletest::Definition;

// Whether the account has no site-number row, a row whose value is NULL, or a row holding
// siteValue.
enum class Site { kNoRow, kNull, kValue };

struct FormatCase {
  const char* name;
  std::vector<Definition> definitions;
  // Applied to the engine after it has loaded T01 and before it is described, so the description
  // shows these in-memory values rather than the stored row.
  std::function<void(clsBillNumber&)> rule;
  std::string expected;
  // The default kNoRow writes no AccInformation row at all.
  Site site = Site::kNoRow;
  const char* siteValue = "";
};

// Single quotes and a CRLF after the declaration; each element line below also ends in CRLF.
const std::string kDecl = "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n";
// The root of the row T01 that holds nothing but its card number.
const std::string kRoot =
    "<单据编号 单据类型='T01' 编号长度='0' 起用日期='' 允许手工修改='False' 重号自动重取='False' "
    "收发标志流水='False' 起始值='0' 收发单据类型='0' 流水依据='单据类型 ' 流水依据长度='0' "
    "cSeed=''>\r\n";
const std::string kEnd = "</单据编号>";

std::vector<FormatCase> Cases() {
  return {
      {"NoPrefix", {}, [](clsBillNumber&) {}, kDecl + kRoot + kEnd},
      {"RootAttributes",
       {},
       [](clsBillNumber& b) {
         b.iSize = 14;
         b.StartDate = "2026-03-01";
         b.bAllowHandWord = true;
         // bRDFlag true writes 收发标志流水='True' and also switches the first word of 流水依据 from 单据类型 to
         // 收发类型. The Glide text follows that word after a space.
         b.bRDFlag = true;
         b.StartNumber = "1";
         b.iIsRdVoucher = 3;
         b.Glide = "仓库";
         b.GlideLen = 6;
       },
       kDecl +
           "<单据编号 单据类型='T01' 编号长度='14' 起用日期='2026-03-01' 允许手工修改='True' "
           "重号自动重取='False' 收发标志流水='True' 起始值='1' 收发单据类型='3' "
           "流水依据='收发类型 仓库' 流水依据长度='6' cSeed=''>\r\n</单据编号>"},
      {"RootEscapes",
       {},
       [](clsBillNumber& b) {
         // Attribute values sit in single quotes, and &, <, >, ' and " are all written as
         // entities, as the expected text below shows.
         b.CardNumber = "A&B";
         // A negative length is written as it stands.
         b.iSize = -1;
         b.StartDate = "<d>";
         b.bRepeatRedo = true;
         b.StartNumber = "'1\"";
         b.Glide = "x'y";
       },
       kDecl +
           "<单据编号 单据类型='A&amp;B' 编号长度='-1' 起用日期='&lt;d&gt;' 允许手工修改='False' "
           "重号自动重取='True' 收发标志流水='False' 起始值='&apos;1&quot;' 收发单据类型='0' "
           "流水依据='单据类型 x&apos;y' 流水依据长度='0' cSeed=''>\r\n</单据编号>"},
      {"OnlySlot2",
       {{.card = "T01",
         .cContent = "客户",
         .iContentType = 1,
         .CSourceTableName = "SA_SaleBill",
         .cFieldName = "cCusCode",
         .cArchName = "customer",
         .cArchFieldName = "cCusCode",
         .cArchclsFieldName = "cCusName"}},
       [](clsBillNumber& b) {
         // The definition's source and archive columns fill the table and field attributes of this
         // slot's element. Slots 1 and 3 are empty and write no element.
         b.Prefix2 = "客户";
         b.Prefix2Len = 4;
       },
       kDecl + kRoot +
           "<前缀 对象名称='客户' 对象类型='1' 长度='4' 规则='' 用途='2' 源表名='SA_SaleBill' "
           "源表字段名='cCusCode' 档案表名='customer' 档案表字段名='cCusCode' "
           "档案分类字段名='cCusName' 分类表名='' 分类表分类字段名称='' 种子=''/>\r\n" +
           kEnd},
      {"KindCodeInOtherCase",
       {{.card = "T01",
         .cContent = "DEPT",
         .iContentType = 0,
         .cArchName = "department",
         .cKeyWord = "department",
         .cKeyWordNameField = "cDepCode"}},
       [](clsBillNumber& b) {
         // The slot text "dept" finds the definition "DEPT" regardless of case, yet 对象名称 keeps the
         // slot's own spelling. cKeyWord and cKeyWordNameField fill the two 分类表 attributes.
         b.Prefix1 = "dept";
         b.Prefix1Len = 2;
         b.Prefix1Rule = "1";
       },
       kDecl + kRoot +
           "<前缀 对象名称='dept' 对象类型='0' 长度='2' 规则='1' 用途='2' 源表名='' 源表字段名='' "
           "档案表名='department' 档案表字段名='' 档案分类字段名='' 分类表名='department' "
           "分类表分类字段名称='cDepCode' 种子=''/>\r\n" +
           kEnd},
      {"NoDefinition",
       {{.card = "T02", .cContent = "无此类", .iContentType = 5}},
       [](clsBillNumber& b) {
         // The only definition of this kind belongs to card T02, so T01 finds none. The element
         // falls back to 对象类型='0' and empty tables, and gets no seed even though the stored
         // definition has kind 5.
         b.Prefix3 = "无此类";
         b.Prefix3Len = 3;
         b.Prefix3Rule = "abc";
       },
       kDecl + kRoot +
           "<前缀 对象名称='无此类' 对象类型='0' 长度='3' 规则='abc' 用途='2' 源表名='' 源表字段名='' "
           "档案表名='' 档案表字段名='' 档案分类字段名='' 分类表名='' 分类表分类字段名称='' 种子=''/>\r\n" +
           kEnd},
      {"ConstantText",
       {{.card = "T01", .cContent = "常量", .iContentType = 5}},
       [](clsBillNumber& b) {
         // Kind 5 is constant text: its rule is written twice, as 规则 and as 种子, escaped in both
         // places.
         b.Prefix1 = "常量";
         b.Prefix1Len = 6;
         b.Prefix1Rule = "A'B&C<D>\"E";
       },
       kDecl + kRoot +
           "<前缀 对象名称='常量' 对象类型='5' 长度='6' 规则='A&apos;B&amp;C&lt;D&gt;&quot;E' 用途='2' "
           "源表名='' 源表字段名='' 档案表名='' 档案表字段名='' 档案分类字段名='' 分类表名='' "
           "分类表分类字段名称='' 种子='A&apos;B&amp;C&lt;D&gt;&quot;E'/>\r\n" +
           kEnd},
      {"SiteNumberWithoutRow",
       {{.card = "T01", .cContent = "站点", .iContentType = 3}},
       [](clsBillNumber& b) {
         // Kind 3 takes its seed from the account's site number. With no AccInformation row, the
         // seed is 00 for this length of 2.
         b.Prefix1 = "站点";
         b.Prefix1Len = 2;
       },
       kDecl + kRoot +
           "<前缀 对象名称='站点' 对象类型='3' 长度='2' 规则='' 用途='2' 源表名='' 源表字段名='' "
           "档案表名='' 档案表字段名='' 档案分类字段名='' 分类表名='' 分类表分类字段名称='' 种子='00'/>\r\n" +
           kEnd},
      {"SiteNumberBlank",
       {{.card = "T01", .cContent = "站点", .iContentType = 3}},
       [](clsBillNumber& b) {
         // A site number of only blanks also gives 00.
         b.Prefix1 = "站点";
         b.Prefix1Len = 2;
       },
       kDecl + kRoot +
           "<前缀 对象名称='站点' 对象类型='3' 长度='2' 规则='' 用途='2' 源表名='' 源表字段名='' "
           "档案表名='' 档案表字段名='' 档案分类字段名='' 分类表名='' 分类表分类字段名称='' 种子='00'/>\r\n" +
           kEnd,
       Site::kValue, "   "},
      {"SiteNumberNull",
       {{.card = "T01", .cContent = "站点", .iContentType = 3}},
       [](clsBillNumber& b) {
         // A NULL site number also gives 00.
         b.Prefix1 = "站点";
         b.Prefix1Len = 2;
       },
       kDecl + kRoot +
           "<前缀 对象名称='站点' 对象类型='3' 长度='2' 规则='' 用途='2' 源表名='' 源表字段名='' "
           "档案表名='' 档案表字段名='' 档案分类字段名='' 分类表名='' 分类表分类字段名称='' 种子='00'/>\r\n" +
           kEnd,
       Site::kNull},
      {"SiteNumberKeepsItsBlanks",
       {{.card = "T01", .cContent = "站点", .iContentType = 3}},
       [](clsBillNumber& b) {
         // A site number with text in it is written as stored, leading blank included, here with a
         // length of 3.
         b.Prefix1 = "站点";
         b.Prefix1Len = 3;
       },
       kDecl + kRoot +
           "<前缀 对象名称='站点' 对象类型='3' 长度='3' 规则='' 用途='2' 源表名='' 源表字段名='' "
           "档案表名='' 档案表字段名='' 档案分类字段名='' 分类表名='' 分类表分类字段名称='' 种子=' 07'/>\r\n" +
           kEnd,
       Site::kValue, " 07"},
      {"ThreeSlots",
       {{.card = "T01", .cContent = "日期", .iContentType = 2},
        {.card = "T01", .cContent = "操作员", .iContentType = 6, .cArchName = ""},
        {.card = "T01", .cContent = "期间", .iContentType = 7, .iPurpose = 1}},
       [](clsBillNumber& b) {
         // iSize is written as set, not taken from the slot lengths. GlideRule appears nowhere in
         // the root element.
         b.iSize = 16;
         b.Prefix1 = "日期";
         b.Prefix1Len = 8;
         b.Prefix1Rule = "年月日";
         b.Prefix2 = "操作员";
         b.Prefix2Len = 2;
         // This definition has iPurpose 1, so this element writes 用途='1' where the others write 2.
         b.Prefix3 = "期间";
         b.Prefix3Len = 2;
         b.Glide = "日期";
         b.GlideLen = 4;
         b.GlideRule = "年";
       },
       kDecl +
           "<单据编号 单据类型='T01' 编号长度='16' 起用日期='' 允许手工修改='False' 重号自动重取='False' "
           "收发标志流水='False' 起始值='0' 收发单据类型='0' 流水依据='单据类型 日期' 流水依据长度='4' "
           "cSeed=''>\r\n"
           "<前缀 对象名称='日期' 对象类型='2' 长度='8' 规则='年月日' 用途='2' 源表名='' 源表字段名='' "
           "档案表名='' 档案表字段名='' 档案分类字段名='' 分类表名='' 分类表分类字段名称='' 种子=''/>\r\n"
           "<前缀 对象名称='操作员' 对象类型='6' 长度='2' 规则='' 用途='2' 源表名='' 源表字段名='' "
           "档案表名='' 档案表字段名='' 档案分类字段名='' 分类表名='' 分类表分类字段名称='' 种子=''/>\r\n"
           "<前缀 对象名称='期间' 对象类型='7' 长度='2' 规则='' 用途='1' 源表名='' 源表字段名='' "
           "档案表名='' 档案表字段名='' 档案分类字段名='' 分类表名='' 分类表分类字段名称='' 种子=''/>\r\n"
           "</单据编号>"},
  };
}

// Runs once for each database engine (see the instantiation below). Every case loads the bare T01
// row that SetUp inserts.
class RuleFormatTest : public ruletest::BareAccountTest {
 protected:
  void SetUp() override {
    BareAccountTest::SetUp();
    // The base fixture may skip an engine that is not available. Opening a database after that
    // would fail the test instead of skipping it.
    if (IsSkipped() || HasFatalFailure()) return;
    auto db = Open();
    ruletest::Insert(*db, "VoucherNumber", {{"CardNumber", "T01"}});
  }

  // Writes the case's definitions and site number and loads T01 into a new engine.
  pqcom::ComPtr<clsBillNumber> Load(const FormatCase& c) {
    // Deletes the definitions and site rows first, because Cases() runs in one fixture and each
    // case must see only its own rows. The T01 row is left as SetUp wrote it.
    auto db = Open();
    db->Execute("DELETE FROM VoucherPrefabricateview");
    db->Execute("DELETE FROM AccInformation");
    for (const Definition& d : c.definitions) ruletest::InsertDefinition(*db, d);
    if (c.site != Site::kNoRow)
      ruletest::Insert(*db, "AccInformation",
                       {{"cSysID", "AA"},
                        {"cName", "cID"},
                        {"cValue", c.site == Site::kNull ? Variant::Null() : Variant(c.siteValue)}});
    auto engine = pqcom::MakeObject<clsBillNumber>();
    // EXPECT rather than ASSERT: a failed load is recorded, and the engine is still returned and
    // described.
    EXPECT_TRUE(engine->Initlize(connectString(), "T01"));
    return engine;
  }
};

// The value of attribute `name` of the slot's element, read back through the XML loader.
std::string SlotAttribute(const pqxml::Document& doc, const std::string& kind, const char* name) {
  // Takes the 前缀 element whose 对象名称 equals the slot text. The marker strings make a missing
  // element or attribute differ from any real value, including an empty one.
  pqxml::Element e = doc.FindElement("前缀", "对象名称", kind);
  if (!e) return "(no element)";
  return e.GetAttribute(name).value_or("(no attribute)");
}

// One test loops over every case. SCOPED_TRACE tags each failure with the case's name.
TEST_P(RuleFormatTest, DescribesEachRuleExactly) {
  for (const FormatCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    auto engine = Load(c);
    c.rule(*engine);
    const std::string text = engine->GetBillFormat();
    EXPECT_EQ(text, c.expected);

    // Beyond the exact text, the description must parse, and the escaped values must read back
    // equal to the engine's fields.
    auto doc = pqxml::Document::Load(text);
    ASSERT_NE(doc, nullptr) << text;
    EXPECT_EQ(doc->DocumentElement().GetAttribute("单据类型"), engine->CardNumber);
    EXPECT_EQ(doc->DocumentElement().GetAttribute("起始值"), engine->StartNumber);
    const std::pair<const std::string*, const std::string*> slots[] = {
        {&engine->Prefix1, &engine->Prefix1Rule},
        {&engine->Prefix2, &engine->Prefix2Rule},
        {&engine->Prefix3, &engine->Prefix3Rule}};
    for (const auto& [kind, rule] : slots) {
      // An empty slot writes no element, so there is nothing to look up for it.
      if (!kind->empty()) {
        EXPECT_EQ(SlotAttribute(*doc, *kind, "规则"), *rule);
      }
    }
  }
}

TEST_P(RuleFormatTest, ConstantTextRoundTripsThroughTheParser) {
  // Markup, entities, a CDATA end and a character reference must each come back literally. A value
  // like "&amp;" survives only if its own & is escaped again.
  const std::string hostile[] = {"'", "&", "<", ">", "\"", "&amp;", "]]>", "<a b='c'/>",
                                 "'&'<'>'\"'", "&#x41;", "&lt;"};
  // The rule callback is never called by Load, so it may be null here.
  FormatCase c{"constant", {{.card = "T01", .cContent = "常量", .iContentType = 5}}, nullptr, {}};
  auto engine = Load(c);
  engine->Prefix1 = "常量";
  for (const std::string& rule : hostile) {
    SCOPED_TRACE(rule);
    engine->Prefix1Rule = rule;
    auto doc = pqxml::Document::Load(engine->GetBillFormat());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(SlotAttribute(*doc, "常量", "规则"), rule);
    // Kind 5 also writes the rule as the seed, which must round-trip the same way.
    EXPECT_EQ(SlotAttribute(*doc, "常量", "种子"), rule);
  }
}

// A value XML cannot carry at all would leave the host a text it cannot load: it fails
// the call with 5, in the root element and in a prefix element alike (a left-out prefix
// element would surface only as a document without that prefix's value).
TEST_P(RuleFormatTest, ValuesXmlCannotCarryFailTheCall) {
  // Only 丙 has a definition, of kind 5. 乙's rule therefore goes out only as 规则, while 丙's goes out
  // as 规则 and 种子.
  FormatCase c{"unwritable", {{.card = "T01", .cContent = "丙", .iContentType = 5}}, nullptr, {}};
  auto engine = Load(c);
  engine->Prefix1 = "甲";
  engine->Prefix2 = "乙";
  engine->Prefix3 = "丙";
  const auto expectFailure = [&](const char* where) {
    try {
      const std::string text = engine->GetBillFormat();
      ADD_FAILURE() << "a value XML cannot carry was written in " << where << ": " << text;
    } catch (const pqcom::ComError& e) {
      EXPECT_EQ(e.number(), pqcom::err::kInvalidProcedureCall) << where;
    }
  };
  // Each string holds bytes that XML text cannot carry, one of them an embedded NUL kept by giving
  // its length.
  for (const std::string& bad : {std::string("a\x01"), std::string("\xff"), std::string("a\0b", 3),
                                std::string("\xef\xbf\xbe"), std::string("\xed\xa0\x80")}) {
    SCOPED_TRACE(::testing::PrintToString(bad));
    engine->Prefix2Rule = bad;
    expectFailure("a prefix rule");
    // Each bad value is cleared before the next place is tried, so every expected failure comes
    // from one place only.
    engine->Prefix2Rule.clear();
    engine->Prefix3Rule = bad;  // a constant text: its value is the rule, written twice
    expectFailure("a constant text");
    // Puts back a valid constant rule for 丙 before the card number is tried.
    engine->Prefix3Rule = "C";
    engine->CardNumber = bad;
    expectFailure("the root element");
    engine->CardNumber = "T01";
    // With all three places valid again, the description loads, so a failed call left nothing
    // behind in the engine.
    EXPECT_NE(pqxml::Document::Load(engine->GetBillFormat()), nullptr);
  }
}

// Control characters XML does carry stay as they are.
TEST_P(RuleFormatTest, TabsAndLineBreaksAreWrittenAsTheyAre) {
  // No definitions: 甲 is written with the fallback attributes, and only its rule matters here.
  FormatCase c{"breaks", {}, nullptr, {}};
  auto engine = Load(c);
  engine->Prefix1 = "甲";
  engine->Prefix1Rule = "a\tb\r\nc";
  const std::string text = engine->GetBillFormat();
  EXPECT_NE(text.find("规则='a\tb\r\nc'"), std::string::npos);
  EXPECT_NE(pqxml::Document::Load(text), nullptr);
}

// A host that calls by name gets what a direct call gives.
TEST_P(RuleFormatTest, ByNameThroughTheComponentAsDirect) {
  // The site row holds "07", for the kind-3 slot 站点 set in the update below.
  FormatCase c{"by name",
               {{.card = "T01", .cContent = "常量", .iContentType = 5},
                {.card = "T01", .cContent = "站点", .iContentType = 3}},
               nullptr,
               {},
               Site::kValue,
               "07"};
  auto direct = Load(c);
  {
    auto db = Open();
    // Changes the stored row after Load has read it, so both the direct and the by-name paths must
    // read the same stored rule. The rule "A&'" also passes through escaping.
    db->Execute(
        "UPDATE VoucherNumber SET Prefix1 = ?, Prefix1Len = ?, Prefix1Rule = ?, Prefix3 = ?, "
        "Prefix3Len = ?, GlideLen = ?, iSize = ? WHERE CardNumber = ?",
        {Variant("常量"), Variant(3), Variant("A&'"), Variant("站点"), Variant(2), Variant(4),
         Variant(9), Variant("T01")});
  }
  // Loads again because Load read the row before the update.
  ASSERT_TRUE(direct->Initlize(connectString(), "T01"));
  const std::string expected = direct->GetBillFormat();

  auto component = pqcom::MakeObject<clsBillComponent>();
  Variant card("T01");
  // The card number goes in by reference and comes back unchanged.
  EXPECT_EQ(pqcom::CallMethod(component.get(), "InitBill",
                              {Variant(connectString()), Variant::ByRef(&card)}),
            Variant(true));
  EXPECT_EQ(card, Variant("T01"));
  EXPECT_EQ(pqcom::CallMethod(component.get(), "GetBillFormat", {}), Variant(expected));
  // The component keeps the connection string that InitBill was given.
  EXPECT_EQ(pqcom::GetProperty(component.get(), "ConnectString"), Variant(connectString()));

  auto engine = pqcom::MakeObject<clsBillNumber>();
  EXPECT_EQ(pqcom::CallMethod(engine.get(), "Initlize", {Variant(connectString()), Variant("T01")}),
            Variant(true));
  EXPECT_EQ(pqcom::CallMethod(engine.get(), "GetBillFormat", {}), Variant(expected));
  // GetRemoteNumber answers the site number itself.
  EXPECT_EQ(pqcom::CallMethod(engine.get(), "GetRemoteNumber", {}), Variant("07"));
}

TEST_P(RuleFormatTest, InitBillOfAMissingRuleKeepsTheEngine) {
  auto component = pqcom::MakeObject<clsBillComponent>();
  Variant card("NONE");
  EXPECT_EQ(pqcom::CallMethod(component.get(), "InitBill",
                              {Variant(connectString()), Variant::ByRef(&card)}),
            Variant(false));
  // A card with no row leaves error 201 for the host to read.
  EXPECT_EQ(pqcom::CallMethod(component.get(), "GetLastErrorA", {}), Variant(std::int32_t{201}));
  // The engine stays in place: its description is that of a rule that loaded nothing.
  const Variant text = pqcom::CallMethod(component.get(), "GetBillFormat", {});
  // The engine stays in place, and its root element has an empty card number.
  EXPECT_NE(text.ToText().find("单据类型='' "), std::string::npos);
}

TEST_P(RuleFormatTest, SiteNumberOfAnUnreadableAccountIsEmpty) {
  auto engine = pqcom::MakeObject<clsBillNumber>();
  // A new engine with no connection has no site number to read.
  EXPECT_EQ(engine->GetRemoteNumber(), "");
  FormatCase c{"site", {}, nullptr, {}};
  engine = Load(c);
  // With the table present but no row, the answer is 00.
  EXPECT_EQ(engine->GetRemoteNumber(), "00");
  Open()->Execute("DROP TABLE AccInformation");
  // The same engine answers "" once the table is gone, so the site number is read on each call and
  // not kept from Initlize.
  EXPECT_EQ(engine->GetRemoteNumber(), "");
}

// Creates RuleFormatTest once for each database engine.
PQ_INSTANTIATE_FOR_ENGINES(RuleFormatTest);

// Without any database: a new engine describes its starting values.
TEST(RuleFormat, NewEngine) {
  auto engine = pqcom::MakeObject<clsBillNumber>();
  // A new engine starts with StartNumber "1", so 起始值 is '1' here, while a loaded null column gives
  // '0' in kRoot.
  EXPECT_EQ(engine->GetBillFormat(),
            "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\r\n"
            "<单据编号 单据类型='' 编号长度='0' 起用日期='' 允许手工修改='False' 重号自动重取='False' "
            "收发标志流水='False' 起始值='1' 收发单据类型='0' 流水依据='单据类型 ' 流水依据长度='0' "
            "cSeed=''>\r\n"
            "</单据编号>");
}

}  // namespace
