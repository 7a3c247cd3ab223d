// Prefix definitions: fetching one by kind code, and the engine's keyed collection of a
// bill type's definitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ModError.h"
#include "engine/clsBillNumber.h"
#include "engine/clsSingle.h"
#include "platform/com/dispatch_object.h"
#include "tests/engine/test_rule_support.h"

namespace {

using pqcom::Variant;
using ruletest::Definition;
using ruletest::kUntouched;

// A freshly made record holds kind 0 and purpose 2 with every text empty; later tests compare
// against these defaults to tell a lookup that found nothing from one that read a row.
TEST(PrefixDefinition, NewRecordIsKindZeroPurposeTwo) {
  auto s = pqcom::MakeObject<clsSingle>();
  EXPECT_EQ(s->iContentType, 0);
  EXPECT_EQ(s->iPurpose, 2);
  for (const std::string* text :
       {&s->CardNumber, &s->cContent, &s->CSourceTableName, &s->cFieldName, &s->cArchName,
        &s->cArchFieldName, &s->cArchclsFieldName, &s->cKeyWord, &s->cKeyWordNameField,
        &s->Content})
    EXPECT_EQ(*text, "");
}

// Init reports a database it cannot open only through its false result: the last error stays at
// the marker set before the call.
TEST(PrefixDefinition, InitOnAMissingDatabaseFails) {
  auto s = pqcom::MakeObject<clsSingle>();
  SetLastErr(kUntouched);
  EXPECT_FALSE(s->Init("sqlite3://db=/nonexistent/PQDATA_001_2026.db", "T01", "客户"));
  EXPECT_EQ(GetLastErr(), kUntouched);
}

class PrefixDefinitionTest : public ruletest::BareAccountTest {
 protected:
  void SetUp() override {
    BareAccountTest::SetUp();
    // The rows are written only when the base fixture produced an account, so a skipped or failed
    // setup does not go on to insert into nothing.
    if (IsSkipped() || HasFatalFailure()) return;
    auto db = Open();
    // The rows make lookups differ by card, letter case and purpose. T01 and T02 hold the code in
    // different cases. 操作员 has purpose 1 under T01 and 2 under T02. 隐藏 and 无用途 have purpose 1 or
    // Null, so only the engine's collection sees them.
    const Definition rows[] = {
        {.card = "T01",
         .cContent = "Cus",
         .iContentType = 1,
         .iPurpose = 2,
         .CSourceTableName = "SA_SaleBill",
         .cFieldName = "cCusCode",
         .cArchName = "customer",
         .cArchFieldName = "cCusCode",
         .cArchclsFieldName = "cCusName",
         .cKeyWord = "customerclass",
         .cKeyWordNameField = "cCCCode",
         .Caption = "客户"},
        {.card = "T02", .cContent = "CUS", .iContentType = 0, .iPurpose = 3, .Caption = "客户分类"},
        {.card = "T01", .cContent = "操作员", .iContentType = 6, .iPurpose = 1},
        {.card = "T02", .cContent = "操作员", .iContentType = 6, .iPurpose = 2},
        {.card = "T01", .cContent = "隐藏", .iContentType = 2, .iPurpose = 1},
        {.card = "T01", .cContent = "无用途", .iContentType = 2, .iPurpose = Variant::Null()},
    };
    for (const Definition& d : rows) ruletest::InsertDefinition(*db, d);
  }
};

TEST_P(PrefixDefinitionTest, InitReadsTheBillTypesDefinition) {
  auto s = pqcom::MakeObject<clsSingle>();
  // The code "cus" finds the row spelled "Cus", so the lookup ignores letter case while the fields
  // keep the row's own text.
  ASSERT_TRUE(s->Init(connectString(), "T01", "cus"));
  EXPECT_EQ(s->CardNumber, "T01");
  EXPECT_EQ(s->cContent, "Cus");  // as the row spells it
  EXPECT_EQ(s->iContentType, 1);
  EXPECT_EQ(s->iPurpose, 2);
  EXPECT_EQ(s->CSourceTableName, "SA_SaleBill");
  EXPECT_EQ(s->cFieldName, "cCusCode");
  EXPECT_EQ(s->cArchName, "customer");
  EXPECT_EQ(s->cArchFieldName, "cCusCode");
  EXPECT_EQ(s->cArchclsFieldName, "cCusName");
  EXPECT_EQ(s->cKeyWord, "customerclass");
  EXPECT_EQ(s->cKeyWordNameField, "cCCCode");
  EXPECT_EQ(s->Content, "客户");

  // The same object is read a second time. T02's row has a Null archive name, which replaces
  // "customer" rather than leaving it in place.
  ASSERT_TRUE(s->Init(connectString(), "T02", "Cus"));
  EXPECT_EQ(s->CardNumber, "T02");
  EXPECT_EQ(s->iContentType, 0);
  EXPECT_EQ(s->cArchName, "");  // every stored column is overwritten
  EXPECT_EQ(s->Content, "客户分类");
}

// Without a card number the definition of any bill type is read, but never one of
// purpose 1 or without purpose; finding none is no failure and changes nothing.
TEST_P(PrefixDefinitionTest, InitLeavesOutPurposeOneAndNull) {
  struct Case {
    const char* card;
    const char* code;
    const char* foundCard;  // nullptr: nothing found
  };
  // Traced against the rows: an empty card with 操作员 skips T01's purpose-1 row and finds T02's
  // purpose-2 row. 隐藏 has only purpose 1, 无用途 only Null, and 没有 or card T03 match no row.
  const Case cases[] = {{"", "操作员", "T02"}, {"T01", "操作员", nullptr},
                        {"", "隐藏", nullptr},  {"T01", "无用途", nullptr},
                        {"", "无用途", nullptr}, {"T01", "没有", nullptr},
                        {"T03", "Cus", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.card) + "/" + c.code);
    auto s = pqcom::MakeObject<clsSingle>();
    SetLastErr(kUntouched);
    // Finding nothing still returns true and sets no error. The record keeps its defaults, so
    // iPurpose reads 2 whether or not a row was found.
    EXPECT_TRUE(s->Init(connectString(), c.card, c.code));
    EXPECT_EQ(GetLastErr(), kUntouched);
    EXPECT_EQ(s->CardNumber, c.foundCard ? c.foundCard : "");
    EXPECT_EQ(s->iContentType, c.foundCard ? 6 : 0);
    EXPECT_EQ(s->iPurpose, 2);
  }
}

// Unlike Init, the collection takes T01's rows of every purpose. Keys are "K" followed by the code
// as the row spells it, in insertion order, and Item matches them in any letter case.
TEST_P(PrefixDefinitionTest, EngineHoldsEveryPurposeInReadOrder) {
  ruletest::Insert(*Open(), "VoucherNumber", {{"CardNumber", "T01"}});
  auto b = pqcom::MakeObject<clsBillNumber>();
  ASSERT_TRUE(b->Initlize(connectString(), "T01"));
  std::vector<std::string> keys;
  for (const auto& e : b->Singles()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"KCus", "K操作员", "K隐藏", "K无用途"}));
  ASSERT_NE(b->Singles().Item("kcus"), nullptr);
  EXPECT_EQ(b->Singles().Item("KCUS")->cArchName, "customer");
  // A Null purpose reads back as 0 in the collection.
  EXPECT_EQ(b->Singles().Item("K无用途")->iPurpose, 0);
}

// A second definition under one key (codes that differ only in case) fails the load; the
// definitions read before it stay, and the collection's error (457) is recorded.
TEST_P(PrefixDefinitionTest, DuplicateKeyFailsTheLoadAndKeepsWhatCameBefore) {
  {
    auto db = Open();
    ruletest::Insert(*db, "VoucherNumber", {{"CardNumber", "T01"}});
    // "CUS" gives the key KCUS, which Item treats as the same key as the earlier KCus. Loading
    // stops there, so the row "after" is never reached.
    ruletest::InsertDefinition(*db, {.card = "T01", .cContent = "CUS", .iContentType = 0});
    ruletest::InsertDefinition(*db, {.card = "T01", .cContent = "after", .iContentType = 0});
  }
  auto b = pqcom::MakeObject<clsBillNumber>();
  SetLastErr(kUntouched);
  EXPECT_FALSE(b->Initlize(connectString(), "T01"));
  EXPECT_EQ(GetLastErr(), pqcom::err::kKeyExists);
  EXPECT_EQ(b->CardNumber, "T01");  // the rule itself loaded
  std::vector<std::string> keys;
  for (const auto& e : b->Singles()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"KCus", "K操作员", "K隐藏", "K无用途"}));
  // The entry kept is the first row (kind 1), not the duplicate (kind 0).
  EXPECT_EQ(b->Singles().Item("KCUS")->iContentType, 1);
  EXPECT_EQ(b->Singles().Item("Kafter"), nullptr);
}

TEST_P(PrefixDefinitionTest, EmptyCodeIsHeldUnderK) {
  {
    auto db = Open();
    ruletest::Insert(*db, "VoucherNumber", {{"CardNumber", "T03"}});
    // An empty code still gets a key: the bare prefix "K".
    ruletest::InsertDefinition(*db, {.card = "T03", .cContent = "", .iContentType = 4});
  }
  auto b = pqcom::MakeObject<clsBillNumber>();
  ASSERT_TRUE(b->Initlize(connectString(), "T03"));
  ASSERT_EQ(b->Singles().Count(), 1u);
  EXPECT_EQ(b->Singles().begin()->key, "K");
  EXPECT_EQ(b->Singles().Item("K")->iContentType, 4);
}

// Loading again replaces the collection.
TEST_P(PrefixDefinitionTest, InitlizeRebuildsTheCollection) {
  {
    auto db = Open();
    ruletest::Insert(*db, "VoucherNumber", {{"CardNumber", "T01"}});
    ruletest::Insert(*db, "VoucherNumber", {{"CardNumber", "T02"}});
  }
  auto b = pqcom::MakeObject<clsBillNumber>();
  ASSERT_TRUE(b->Initlize(connectString(), "T01"));
  // After loading T02, only T02's two definitions remain; T01's four are gone rather than merged.
  ASSERT_TRUE(b->Initlize(connectString(), "T02"));
  std::vector<std::string> keys;
  for (const auto& e : b->Singles()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"KCUS", "K操作员"}));
}

TEST_P(PrefixDefinitionTest, InitByName) {
  auto s = pqcom::MakeObject<clsSingle>();
  // Init reached by name takes its arguments as variants and returns the boolean as a variant. The
  // properties come back typed, with iContentType as a 32-bit integer.
  EXPECT_EQ(pqcom::CallMethod(s.get(), "Init", {Variant(connectString()), Variant("T01"), Variant("CUS")}),
            Variant(true));
  EXPECT_EQ(pqcom::GetProperty(s.get(), "Content"), Variant("客户"));
  EXPECT_EQ(pqcom::GetProperty(s.get(), "iContentType"), Variant(std::int32_t{1}));
}

PQ_INSTANTIATE_FOR_ENGINES(PrefixDefinitionTest);

}  // namespace
