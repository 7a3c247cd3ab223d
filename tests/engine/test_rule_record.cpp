// Loading and storing a numbering rule, and handing a prefix kind's length and rule on to
// every bill type that uses it and to the kind's contrapose codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "engine/ModError.h"
#include "engine/ModGolbal.h"
#include "engine/clsBillNumber.h"
#include "platform/com/dispatch_object.h"
#include "tests/engine/test_rule_support.h"

namespace {

using pqcom::Variant;
using ruletest::Definition;
using ruletest::kUntouched;

std::string TodayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return buf;
}

// Without a connection string or card number nothing is read: even a connection string
// that names no database gives 200.
TEST(RuleRecord, InitlizeWithoutConnectionOrCardGives200) {
  const std::pair<std::string, std::string> calls[] = {
      {"", "01"}, {"sqlite3://db=/nonexistent/PQDATA_001_2026.db", ""}, {"", ""}};
  for (const auto& [connect, card] : calls) {
    SetLastErr(kUntouched);
    auto engine = pqcom::MakeObject<clsBillNumber>();
    EXPECT_FALSE(engine->Initlize(connect, card));
    EXPECT_EQ(GetLastErr(), 200);
  }
}

TEST(RuleRecord, NewEngineHoldsTheStartingValues) {
  auto engine = pqcom::MakeObject<clsBillNumber>();
  EXPECT_EQ(engine->StartNumber, "1");
  EXPECT_EQ(engine->iSize, 0);
  EXPECT_FALSE(engine->bRDFlag);
  EXPECT_EQ(engine->Singles().Count(), 0u);
}

TEST(RuleRecord, SaveOnNewEngineFailsAndRecordsNothing) {
  SetLastErr(kUntouched);
  auto engine = pqcom::MakeObject<clsBillNumber>();
  EXPECT_FALSE(engine->Save());
  EXPECT_EQ(GetLastErr(), kUntouched);
}

TEST(RuleRecord, InitlizeOnAMissingDatabaseRecordsTheConnectionError) {
  SetLastErr(kUntouched);
  auto engine = pqcom::MakeObject<clsBillNumber>();
  EXPECT_FALSE(engine->Initlize("sqlite3://db=/nonexistent/PQDATA_001_2026.db", "01"));
  EXPECT_EQ(GetLastErr(), pqdb::err::kConnectionFailed);
}

class RuleRecordTest : public ruletest::BareAccountTest {
 protected:
  void SetUp() override {
    BareAccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    db_ = Open();
  }
  void TearDown() override {
    db_.reset();
    BareAccountTest::TearDown();
  }

  // A rule that uses every column.
  void InsertFullRule(const std::string& card) {
    ruletest::Insert(*db_, "VoucherNumber",
                     {{"CardNumber", card},
                      {"iSize", 14},
                      {"dStartDate", ruletest::Date(2020, 5, 1)},
                      {"bAllowHandWork", 1},
                      {"bRepeatReDo", 0},
                      {"bRdFlag", 1},
                      {"iStartNumber", 100},
                      {"iIsRdVoucher", 3},
                      {"Prefix1", "客户"},
                      {"Prefix1Len", 4},
                      {"Prefix1Rule", ""},
                      {"Prefix2", "日期"},
                      {"Prefix2Len", 6},
                      {"Prefix2Rule", "年月"},
                      {"Prefix3", Variant::Null()},
                      {"Prefix3Len", 0},
                      {"Prefix3Rule", Variant::Null()},
                      {"Glide", "日期"},
                      {"GlideLen", 4},
                      {"GlideRule", "年"}});
  }

  Variant Column(const std::string& column, const std::string& card) {
    return ruletest::Scalar(*db_, "SELECT " + column + " FROM VoucherNumber WHERE CardNumber = ?",
                            {Variant(card)});
  }

  pqcom::ComPtr<clsBillNumber> Loaded(const std::string& card) {
    auto engine = pqcom::MakeObject<clsBillNumber>();
    EXPECT_TRUE(engine->Initlize(connectString(), card));
    return engine;
  }

  std::unique_ptr<pqdb::Connection> db_;
};

TEST_P(RuleRecordTest, InitlizeCopiesTheRow) {
  InsertFullRule("T01");
  auto b = Loaded("t01");  // the card number compares without regard to case
  EXPECT_EQ(b->CardNumber, "T01");
  EXPECT_EQ(b->iSize, 14);
  EXPECT_EQ(b->StartDate, "2020-05-01");
  EXPECT_TRUE(b->bAllowHandWord);
  EXPECT_FALSE(b->bRepeatRedo);
  EXPECT_TRUE(b->bRDFlag);
  EXPECT_EQ(b->StartNumber, "100");
  EXPECT_EQ(b->iIsRdVoucher, 3);
  EXPECT_EQ(b->Prefix1, "客户");
  EXPECT_EQ(b->Prefix1Len, 4);
  EXPECT_EQ(b->Prefix1Rule, "");
  EXPECT_EQ(b->Prefix2, "日期");
  EXPECT_EQ(b->Prefix2Len, 6);
  EXPECT_EQ(b->Prefix2Rule, "年月");
  EXPECT_EQ(b->Prefix3, "");
  EXPECT_EQ(b->Prefix3Len, 0);
  EXPECT_EQ(b->Prefix3Rule, "");
  EXPECT_EQ(b->Glide, "日期");
  EXPECT_EQ(b->GlideLen, 4);
  EXPECT_EQ(b->GlideRule, "年");
}

TEST_P(RuleRecordTest, NullColumnsLoadAsZeroAndFalse) {
  ruletest::Insert(*db_, "VoucherNumber", {{"CardNumber", "T01"}});
  auto b = pqcom::MakeObject<clsBillNumber>();
  b->bRDFlag = true;
  b->Prefix1 = "x";
  ASSERT_TRUE(b->Initlize(connectString(), "T01"));
  EXPECT_EQ(b->StartNumber, "0");
  EXPECT_FALSE(b->bRDFlag);
  EXPECT_EQ(b->Prefix1, "");
  EXPECT_EQ(b->StartDate, "");
}

// A start number beyond 32 bits, which an account made elsewhere may hold (a 64-bit
// column), loads as it stands rather than as 0: read as 0 it would start every new
// counter key below the codes the start was set to stay clear of. A negative one loads
// as such too, and then fails new keys as any negative start does.
TEST_P(RuleRecordTest, StartNumberBeyond32BitsLoadsAsItStands) {
  if (engine() == pqdb::Engine::PostgreSQL)
    db_->Execute("ALTER TABLE VoucherNumber ALTER COLUMN iStartNumber TYPE BIGINT");
  ruletest::Insert(*db_, "VoucherNumber", {{"CardNumber", "T01"}});
  const std::pair<std::int64_t, const char*> cases[] = {
      {2147483647, "2147483647"},
      {2147483648, "2147483648"},
      {std::int64_t{999999999999999999}, "999999999999999999"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {-2147483649, "-2147483649"}};
  for (const auto& [stored, loaded] : cases) {
    db_->Execute("UPDATE VoucherNumber SET iStartNumber = ? WHERE CardNumber = 'T01'",
                 {Variant(stored)});
    auto b = pqcom::MakeObject<clsBillNumber>();
    ASSERT_TRUE(b->Initlize(connectString(), "T01"));
    EXPECT_EQ(b->StartNumber, loaded);
  }
}

// A rule table made elsewhere without its key may hold two rows of one card number: every
// load takes the same one, whichever the database lists first.
TEST_P(RuleRecordTest, TwoRowsOfOneCardLoadOneRule) {
  db_->Execute("CREATE TABLE VoucherNumberCopy AS SELECT * FROM VoucherNumber");
  db_->Execute("DROP TABLE VoucherNumber");
  db_->Execute("ALTER TABLE VoucherNumberCopy RENAME TO VoucherNumber");
  for (const bool longerFirst : {false, true}) {
    SCOPED_TRACE(longerFirst ? "serial of 6 stored first" : "serial of 4 stored first");
    db_->Execute("DELETE FROM VoucherNumber");
    for (const int glideLen : longerFirst ? std::vector<int>{6, 4} : std::vector<int>{4, 6})
      ruletest::Insert(*db_, "VoucherNumber", {{"CardNumber", "T01"}, {"GlideLen", glideLen}});
    EXPECT_EQ(Loaded("T01")->GlideLen, 4);
  }
}

TEST_P(RuleRecordTest, MissingRowGives201AndSaveKeepsIt) {
  SetLastErr(kUntouched);
  auto b = pqcom::MakeObject<clsBillNumber>();
  EXPECT_FALSE(b->Initlize(connectString(), "NONE"));
  EXPECT_EQ(GetLastErr(), 201);
  SetLastErr(201);
  EXPECT_FALSE(b->Save());
  EXPECT_EQ(GetLastErr(), 201);
}

TEST_P(RuleRecordTest, SaveThenInitlizeRoundTrips) {
  InsertFullRule("T01");
  auto b = Loaded("T01");
  b->CardNumber = "OTHER";
  b->iSize = 99;
  b->StartDate = "1999-01-01";
  b->bAllowHandWord = false;
  b->bRepeatRedo = true;
  b->bRDFlag = false;
  b->StartNumber = "7";
  b->iIsRdVoucher = 9;
  b->Prefix1 = "部门";
  b->Prefix1Len = 3;
  b->Prefix1Rule = "2";
  b->Prefix2 = "";
  b->Prefix3 = "常量";
  b->Prefix3Len = 2;
  b->Prefix3Rule = "AB";
  b->Glide = "";
  b->GlideLen = 5;
  b->GlideRule = "";
  ASSERT_TRUE(b->Save());

  auto r = Loaded("T01");
  EXPECT_EQ(r->CardNumber, "T01");     // never written
  EXPECT_EQ(r->iIsRdVoucher, 3);       // never written
  EXPECT_EQ(r->StartDate, "2020-05-01");  // set already, so kept
  EXPECT_EQ(r->iSize, 3 + 6 + 2 + 5);  // recomputed, with the unused slot's length field
  EXPECT_FALSE(r->bAllowHandWord);
  EXPECT_TRUE(r->bRepeatRedo);
  EXPECT_FALSE(r->bRDFlag);
  EXPECT_EQ(r->StartNumber, "7");
  EXPECT_EQ(r->Prefix1, "部门");
  EXPECT_EQ(r->Prefix1Len, 3);
  EXPECT_EQ(r->Prefix1Rule, "2");
  EXPECT_EQ(r->Prefix2, "");
  EXPECT_EQ(r->Prefix2Len, 0);
  EXPECT_EQ(r->Prefix2Rule, "");
  EXPECT_EQ(r->Prefix3, "常量");
  EXPECT_EQ(r->Prefix3Len, 2);
  EXPECT_EQ(r->Prefix3Rule, "AB");
  EXPECT_EQ(r->Glide, "");
  EXPECT_EQ(r->GlideLen, 5);
  EXPECT_EQ(r->GlideRule, "");
}

// Save writes to the row of the card number given to Initlize, whatever CardNumber holds.
TEST_P(RuleRecordTest, SaveWritesTheRowItLoaded) {
  InsertFullRule("T01");
  InsertFullRule("T02");
  auto b = Loaded("T01");
  b->CardNumber = "T02";
  b->GlideLen = 9;
  ASSERT_TRUE(b->Save());
  EXPECT_EQ(NullToLng(Column("GlideLen", "T01")), 9);
  EXPECT_EQ(NullToLng(Column("GlideLen", "T02")), 4);
}

TEST_P(RuleRecordTest, EmptySlotStoresNoLengthButCountsIt) {
  InsertFullRule("T01");
  auto b = Loaded("T01");
  b->Prefix1Len = 3;
  b->Prefix2 = "";
  b->Prefix2Len = 5;
  b->Prefix2Rule = "年月";
  b->Prefix3Len = 0;
  b->GlideLen = 4;
  ASSERT_TRUE(b->Save());
  EXPECT_EQ(NullToLng(Column("Prefix2Len", "T01")), 0);
  EXPECT_EQ(NullToStr(Column("Prefix2Rule", "T01")), "");
  EXPECT_EQ(NullToLng(Column("iSize", "T01")), 12);
}

TEST_P(RuleRecordTest, StartDateIsSetOnlyWhenEmpty) {
  ruletest::Insert(*db_, "VoucherNumber", {{"CardNumber", "T01"}});
  InsertFullRule("T02");
  ASSERT_TRUE(Loaded("T01")->Save());
  ASSERT_TRUE(Loaded("T02")->Save());
  EXPECT_EQ(NullToStr(Column("dStartDate", "T01")), TodayText());
  EXPECT_EQ(NullToStr(Column("dStartDate", "T02")), "2020-05-01");
  EXPECT_EQ(Loaded("T01")->StartDate, TodayText());
}

// StartNumber goes into an integer column and starts every new counter key: a counter
// number (blanks around it allowed). Any other text, a negative number among them, fails
// the save and leaves the row as it was. (Beyond 32 bits the column decides: see
// ForeignAccount.StartNumberBeyond32BitsIsSavedWhereTheColumnTakesIt.)
TEST_P(RuleRecordTest, StartNumberMustBeAWholeNumber) {
  struct Case {
    const char* text;
    bool saved;
    std::int32_t stored;
  };
  const Case cases[] = {{"007", true, 7},          {" 12 ", true, 12},
                        {"-3", false, 0},          {"2147483647", true, 2147483647},
                        {"41.0", true, 41},
                        {"abc", false, 0},         {"", false, 0},
                        {"1.5", false, 0},         {"12a", false, 0},
                        {"99999999999999999999", false, 0},
                        {"+", false, 0},           {"１２", false, 0}};
  InsertFullRule("T01");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    db_->Execute("UPDATE VoucherNumber SET iStartNumber = 100, GlideLen = 4 WHERE CardNumber = 'T01'");
    auto b = Loaded("T01");
    b->StartNumber = c.text;
    b->GlideLen = 8;
    SetLastErr(kUntouched);
    EXPECT_EQ(b->Save(), c.saved);
    EXPECT_EQ(NullToLng(Column("iStartNumber", "T01")), c.saved ? c.stored : 100);
    EXPECT_EQ(NullToLng(Column("GlideLen", "T01")), c.saved ? 8 : 4);
    if (!c.saved) {
      EXPECT_EQ(GetLastErr(), kUntouched);
    }
  }
}

TEST_P(RuleRecordTest, SizeBeyond32BitsFailsTheSave) {
  InsertFullRule("T01");
  auto b = Loaded("T01");
  b->Prefix1Len = std::numeric_limits<std::int32_t>::max();
  b->GlideLen = 1;
  EXPECT_FALSE(b->Save());
  EXPECT_EQ(NullToLng(Column("Prefix1Len", "T01")), 4);
  EXPECT_EQ(NullToLng(Column("iSize", "T01")), 14);
}

// ---- propagation -------------------------------------------------------------------

class RulePropagationTest : public RuleRecordTest {
 protected:
  void SetUp() override {
    RuleRecordTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ruletest::Insert(*db_, "VoucherNumber", {{"CardNumber", "T01"}});
    const char* slotOfOthers[][2] = {{"T02", "Prefix2"}, {"T03", "Prefix3"}, {"T04", "Prefix1"}};
    for (const auto& [card, slot] : slotOfOthers) {
      const std::string s = slot;
      ruletest::Insert(*db_, "VoucherNumber",
                       {{"CardNumber", card},
                        {"Prefix1", "日期"},
                        {"Prefix1Len", 8},
                        {"Prefix1Rule", "年月日"}});
      db_->Execute("UPDATE VoucherNumber SET " + s + " = ?, " + s + "Len = 2, " + s +
                       "Rule = 'old' WHERE CardNumber = ?",
                   {Variant("客户"), Variant(card)});
    }
    ruletest::Insert(*db_, "VoucherNumber",
                     {{"CardNumber", "T05"}, {"Prefix1", "供应商"}, {"Prefix1Len", 2}});

    const Definition definitions[] = {
        {.card = "T01", .cContent = "客户", .iContentType = 1, .cArchName = "customer"},
        {.card = "T01", .cContent = "客户2", .iContentType = 1, .cArchName = "customer"},
        {.card = "T01", .cContent = "部门", .iContentType = 0, .cArchName = ""},
        {.card = "T01", .cContent = "日期", .iContentType = 2},
        {.card = "T01", .cContent = "常量", .iContentType = 5},
        {.card = "T01", .cContent = "供应商", .iContentType = 1, .cArchName = "vendor"}};
    for (const Definition& d : definitions) ruletest::InsertDefinition(*db_, d);

    const char* codes[][3] = {{"customer", "C001", "01"},
                              {"customer", "C002", "02"},
                              {"vendor", "V001", "01"},
                              {"部门", "D01", "1"}};
    for (const auto& [content, seed, code] : codes)
      ruletest::Insert(*db_, "VoucherContrapose",
                       {{"cContent", content}, {"iContentType", 1}, {"cSeed", seed},
                        {"iSize", 2}, {"cCode", code}});
  }

  std::int32_t CodeSize(const std::string& seed) {
    return NullToLng(ruletest::Scalar(*db_, "SELECT iSize FROM VoucherContrapose WHERE cSeed = ?",
                                      {Variant(seed)}));
  }
  std::string Code(const std::string& seed) {
    return NullToStr(ruletest::Scalar(*db_, "SELECT cCode FROM VoucherContrapose WHERE cSeed = ?",
                                      {Variant(seed)}));
  }
};

TEST_P(RulePropagationTest, ArchiveSlotReachesEveryBillTypeAndItsCodes) {
  auto b = Loaded("T01");
  b->Prefix1 = "客户";
  b->Prefix1Len = 4;
  b->Prefix1Rule = "r";
  SetLastErr(kUntouched);
  ASSERT_TRUE(b->Save());
  EXPECT_EQ(GetLastErr(), 0);

  const char* slotOf[][2] = {{"T02", "Prefix2"}, {"T03", "Prefix3"}, {"T04", "Prefix1"}};
  for (const auto& [card, slot] : slotOf) {
    SCOPED_TRACE(card);
    EXPECT_EQ(NullToStr(Column(slot, card)), "客户");
    EXPECT_EQ(NullToLng(Column(std::string(slot) + "Len", card)), 4);
    EXPECT_EQ(NullToStr(Column(std::string(slot) + "Rule", card)), "r");
  }
  // The date kind the other bill types use in slot 1 stays as it was.
  EXPECT_EQ(NullToLng(Column("Prefix1Len", "T02")), 8);
  EXPECT_EQ(NullToLng(Column("Prefix1Len", "T05")), 2);

  EXPECT_EQ(CodeSize("C001"), 4);
  EXPECT_EQ(CodeSize("C002"), 4);
  EXPECT_EQ(Code("C001"), "01");  // the codes themselves are not changed
  EXPECT_EQ(CodeSize("V001"), 2);
  EXPECT_EQ(CodeSize("D01"), 2);
}

TEST_P(RulePropagationTest, KindsOverOneArchiveShareTheirCodes) {
  auto b = Loaded("T01");
  EXPECT_TRUE(b->Synchronization("客户2", 6, ""));
  EXPECT_EQ(CodeSize("C001"), 6);
  EXPECT_EQ(CodeSize("C002"), 6);
  EXPECT_EQ(CodeSize("V001"), 2);
  // A kind without archive table keys its codes by its own code.
  EXPECT_TRUE(b->Synchronization("部门", 3, "2"));
  EXPECT_EQ(CodeSize("D01"), 3);
}

TEST_P(RulePropagationTest, DateConstantAndEmptySlotsChangeNoOtherBillType) {
  auto b = Loaded("T01");
  b->Prefix1 = "日期";
  b->Prefix1Len = 6;
  b->Prefix1Rule = "年月";
  b->Prefix2 = "常量";
  b->Prefix2Len = 2;
  b->Prefix2Rule = "XY";
  SetLastErr(kUntouched);
  ASSERT_TRUE(b->Save());
  EXPECT_EQ(GetLastErr(), kUntouched);
  EXPECT_EQ(NullToLng(Column("Prefix1Len", "T02")), 8);
  EXPECT_EQ(NullToStr(Column("Prefix1Rule", "T02")), "年月日");
  EXPECT_EQ(NullToLng(Column("Prefix1Len", "T01")), 6);
}

// Kinds 0, 1, 6 and any kind number not named as skipped propagate; 2, 3, 4, 5, 7 do not.
TEST_P(RulePropagationTest, WhichKindsPropagate) {
  const std::pair<std::int32_t, bool> kinds[] = {{0, true},  {1, true},  {6, true},  {8, true},
                                                 {-1, true}, {2, false}, {3, false}, {4, false},
                                                 {5, false}, {7, false}};
  for (const auto& [kind, propagates] : kinds) {
    SCOPED_TRACE(kind);
    db_->Execute("UPDATE VoucherPrefabricateview SET iContentType = ? WHERE cContent = ?",
                 {Variant(kind), Variant("客户")});
    db_->Execute("UPDATE VoucherNumber SET Prefix2Len = 2 WHERE CardNumber = 'T02'");
    auto b = Loaded("T01");
    SetLastErr(kUntouched);
    EXPECT_EQ(b->Synchronization("客户", 5, "old"), propagates);
    EXPECT_EQ(GetLastErr(), propagates ? 0 : kUntouched);
    EXPECT_EQ(NullToLng(Column("Prefix2Len", "T02")), propagates ? 5 : 2);
  }
}

TEST_P(RulePropagationTest, KindWithoutDefinitionIsSkipped) {
  auto b = Loaded("T01");
  SetLastErr(kUntouched);
  EXPECT_FALSE(b->Synchronization("", 0, ""));
  EXPECT_FALSE(b->Synchronization("没有", 4, ""));
  EXPECT_EQ(GetLastErr(), kUntouched);
  // The key compares without regard to case.
  db_->Execute("UPDATE VoucherPrefabricateview SET cContent = 'Cus' WHERE cContent = ?",
               {Variant("客户")});
  db_->Execute("UPDATE VoucherNumber SET Prefix2 = 'CUS' WHERE CardNumber = 'T02'");
  b = Loaded("T01");
  EXPECT_TRUE(b->Synchronization("cus", 7, ""));
  EXPECT_EQ(NullToLng(Column("Prefix2Len", "T02")), 7);
}

// A definition whose kind code is empty is not the kind of an empty slot: neither
// Synchronization with an empty Prefix nor a Save of empty slots hands anything on.
TEST_P(RulePropagationTest, EmptyPrefixHandsNothingOnEvenWithADefinitionOfNoCode) {
  ruletest::InsertDefinition(
      *db_, {.card = "T01", .cContent = "", .iContentType = 1, .cArchName = "customer"});
  ruletest::Insert(*db_, "VoucherNumber",
                   {{"CardNumber", "T06"}, {"Prefix2", ""}, {"Prefix2Len", 3},
                    {"Prefix2Rule", "old"}});
  auto b = Loaded("T01");
  SetLastErr(kUntouched);
  EXPECT_FALSE(b->Synchronization("", 4, "r"));
  EXPECT_EQ(GetLastErr(), kUntouched);
  SetLastErr(kUntouched);
  ASSERT_TRUE(b->Save());
  EXPECT_EQ(GetLastErr(), kUntouched);
  EXPECT_EQ(NullToLng(Column("Prefix2Len", "T06")), 3);
  EXPECT_EQ(NullToStr(Column("Prefix2Rule", "T06")), "old");
  EXPECT_EQ(CodeSize("C001"), 2);
}

// The four updates run without a transaction: a failing last one leaves the first three
// in place, and its error number is recorded.
TEST_P(RulePropagationTest, FailingBatchRecordsItsErrorAndKeepsWhatRan) {
  auto b = Loaded("T01");
  db_->Execute("DROP TABLE VoucherContrapose");
  SetLastErr(kUntouched);
  EXPECT_FALSE(b->Synchronization("客户", 5, "x"));
  EXPECT_EQ(GetLastErr(), pqdb::err::kStatementFailed);
  EXPECT_EQ(NullToLng(Column("Prefix2Len", "T02")), 5);
  EXPECT_EQ(NullToLng(Column("Prefix3Len", "T03")), 5);
}

// A store is whole or not at all: a propagation that fails after the row and the other
// bill types were written undoes them, and Save fails with the propagation's number.
TEST_P(RulePropagationTest, SaveFailsWholeWhenPropagationFails) {
  auto b = Loaded("T01");
  const std::string before = NullToStr(Column("Prefix1", "T01"));
  db_->Execute("DROP TABLE VoucherContrapose");
  b->Prefix1 = "客户";
  b->Prefix1Len = 4;
  b->GlideLen = 9;
  SetLastErr(kUntouched);
  EXPECT_FALSE(b->Save());
  EXPECT_EQ(GetLastErr(), pqdb::err::kStatementFailed);
  EXPECT_EQ(NullToStr(Column("Prefix1", "T01")), before);
  EXPECT_NE(NullToLng(Column("GlideLen", "T01")), 9);
  EXPECT_EQ(NullToLng(Column("Prefix2Len", "T02")), 2) << "no other bill type changed";
  EXPECT_EQ(NullToLng(Column("Prefix3Len", "T03")), 2);
}

PQ_INSTANTIATE_FOR_ENGINES(RuleRecordTest);
PQ_INSTANTIATE_FOR_ENGINES(RulePropagationTest);

}  // namespace
