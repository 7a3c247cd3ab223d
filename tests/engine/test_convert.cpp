// Prefix value conversion on both engines: contrapose codes, coding levels, classes read
// from customers, dates, operators, accounting periods, and the thread's account id and
// year. Each test runs on a fresh sample account (account 001, year 2026, one period per
// month) with the bill type "T1" below, whose definitions cover every prefix kind.
#include <gtest/gtest.h>

#include <string>

#include "engine/ModuleState.h"
#include "engine/clsBillNumber.h"
#include "platform/com/dispatch.h"
#include "platform/com/error.h"
#include "tests/support/account_test.h"

namespace {

using pqcom::Variant;

class ConvertTest : public pqtest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // The account id and year are kept per thread; every test starts without them.
    Module().gAccID.clear();
    Module().gYear.clear();
    Module().gAccConnect.clear();

    auto db = Open();
    db->Execute("INSERT INTO VoucherNumber (CardNumber, CardName) VALUES ('T1', 'test')");
    struct Kind {
      const char* code;
      int type;
      const char* archName;
      const char* keyWord;
      const char* keyWordNameField;
    };
    const Kind kinds[] = {
        {"kArch", 1, "customer", "", ""},
        {"kCusCls", 0, "CustomerClass", "customerclass", "cCCCode"},
        {"kDistCls", 0, "districtclass", "districtclass", "cDCCode"},
        {"kBadCls", 0, "customerclass", "customerclass", "cCCCode; DROP TABLE customer"},
        {"kLevel", 0, "levelclass", "LEVELS", ""},
        {"kCmCls", 0, "CM_TypeClass", "cm_TypeClass", ""},
        {"kNoGrade", 0, "levelclass", "NOSUCHKEY", ""},
        {"kDate", 2, "", "", ""},
        {"kUser", 6, "SX_User", "", ""},
        {"kPeriod", 7, "", "", ""},
        {"kSite", 3, "", "", ""},
        {"kNone", 4, "", "", ""},
        {"kConst", 5, "", "", ""},
        {"kOther", 9, "", "", ""},
        {"kOwnKey", 1, "", "", ""},
    };
    for (const Kind& k : kinds)
      db->Execute(
          "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose,"
          " cArchName, cKeyWord, cKeyWordNameField) VALUES ('T1', ?, ?, 2, ?, ?, ?)",
          {Variant(k.code), Variant(static_cast<std::int32_t>(k.type)), Variant(k.archName),
           Variant(k.keyWord), Variant(k.keyWordNameField)});
    db->Execute("INSERT INTO GradeDef (KEYWORD, CODINGRULE) VALUES ('LEVELS', '2233')");
    // Same keyword in the other table, with another rule, to tell which one was read.
    db->Execute("INSERT INTO GradeDef (KEYWORD, CODINGRULE) VALUES ('CM_TYPECLASS', '4')");
    const char* codes[][2] = {{"", "L0"},          {"01", "L1"},   {"0102", "L2"},
                              {"0102003", "L3"},   {"0102003004", "L4"},
                              {"0101", "T4"},      {"Guest", "GU"}, {"C001", "OWN"}};
    for (const auto& c : codes)
      db->Execute("INSERT INTO VoucherContrapose (cContent, cSeed, cCode) VALUES (?, ?, ?)",
                  {Variant(std::string(c[1]) == "GU"    ? "SX_User"
                           : std::string(c[1]) == "T4"  ? "CM_TypeClass"
                           : std::string(c[1]) == "OWN" ? "kOwnKey"
                                                        : "levelclass"),
                   Variant(c[0]), Variant(c[1])});

    bill = pqcom::MakeObject<clsBillNumber>();
    ASSERT_TRUE(bill->Initlize(connectString(), "T1"));
  }

  std::string Convert(const std::string& kind, const std::string& rule, const std::string& value) {
    return bill->ConverContrapose(kind, 4, rule, value);
  }

  pqcom::ComPtr<clsBillNumber> bill;
};

TEST_P(ConvertTest, ArchiveGivesItsContraposeCodeOrNothing) {
  EXPECT_EQ(Convert("kArch", "", "C001"), "BJHD");
  EXPECT_EQ(Convert("KARCH", "", "C002"), "SHYH");  // kind code in another letter case
  EXPECT_EQ(Convert("kArch", "", "C003"), "");
  // Without an archive name the kind code itself is the contrapose key.
  EXPECT_EQ(Convert("kOwnKey", "", "C001"), "OWN");
}

// A host may pass a number where a text is expected: it arrives as the text a user would
// type, so it finds the contrapose code stored for that text.
TEST_P(ConvertTest, ANumberPassedByNameIsItsPlainDecimalText) {
  Open()->Execute("INSERT INTO VoucherContrapose (cContent, cSeed, cCode) VALUES "
                  "('kOwnKey', '100000', 'HT'), ('kOwnKey', '0.3', 'PT')");
  const auto byName = [&](Variant value) {
    return pqcom::CallMethod(bill.get(), "ConverContrapose", {"kOwnKey", 3, "", value}).ToText();
  };
  EXPECT_EQ(byName(100000.0), "HT");
  EXPECT_EQ(byName(0.1 + 0.2), "PT");
  EXPECT_EQ(byName(Variant::Currency(1000000000)), "HT");
}

TEST_P(ConvertTest, KindWithoutDefinitionGivesNothing) {
  EXPECT_EQ(Convert("kMissing", "", "C001"), "");
  EXPECT_EQ(Convert("", "", "C001"), "");
}

TEST_P(ConvertTest, ClassCodeIsCutToTheLevelOfTheRule) {
  // Coding rule 2233: levels of 2, 2, 3 and 3 characters.
  struct Case {
    const char* rule;
    const char* expected;
  } cases[] = {
      {"1", "L1"},  {"2", "L2"},   {"3", "L3"},  {"4", "L4"},  // 4 = last level: whole code
      {"0", "L0"},  {"-1", "L0"},  {"2.5", "L2"}, {"1.5", "L2"},  // halves to even
      {"5", ""},    {"x", ""},     {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Convert("kLevel", c.rule, "0102003004"), c.expected) << "rule " << c.rule;
}

TEST_P(ConvertTest, ClassCodeWithoutCodingRuleIsEmpty) {
  EXPECT_EQ(Convert("kNoGrade", "2", "0102003004"), "L0");
}

TEST_P(ConvertTest, ClassOverCustomersReadsTheClassOfTheCustomer) {
  // C001 is of customer class 0101001 (coding rule 223) and district 101 (rule 12).
  EXPECT_EQ(Convert("kCusCls", "1", "C001"), "PF");
  EXPECT_EQ(Convert("kDistCls", "1", "C001"), "N");
  EXPECT_EQ(Convert("kCusCls", "1", "C999"), "");
  // A class column that is not a plain name is refused before any statement runs.
  EXPECT_EQ(Convert("kBadCls", "1", "C001"), "");
  EXPECT_EQ(Convert("kCusCls", "1", "C001"), "PF");
}

TEST_P(ConvertTest, ContractTypeClassReadsItsCodingRuleFromItsOwnTable) {
  // CM_GradeDef's 22 cuts 0101 to 01 at level 1; GradeDef's 4 would keep it whole.
  EXPECT_EQ(Convert("kCmCls", "1", "0101"), "XS");
  Open()->Execute("UPDATE CM_GradeDef SET CODINGRULE = '4'");
  EXPECT_EQ(Convert("kCmCls", "1", "0101"), "T4");
  // Any other keyword reads GradeDef.
  EXPECT_EQ(Convert("kLevel", "1", "0101"), "L1");
}

TEST_P(ConvertTest, DateIsWrittenInTheRulesPattern) {
  struct Case {
    const char* rule;
    const char* value;
    const char* expected;
  } cases[] = {
      {"年月", "2005-08-10", "200508"},         {"年月", "2005-08-10T17:30:00", "200508"},
      {"月", "2005-08-10t17:30:00", "200508"},  {"年", "2005-08-10", "2005"},
      {"年月日", "2005-08-10", "20050810"},     {"日", "2005-08-10", "20050810"},
      {"YYYY", "2005-08-10", "2005"},           {"MM", "2005-08-10", "08"},
      {"YYYY-MM", "2005-08-10", "2005-08"},     {"年月", "10.08.2005", ""},
      {"年月", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Convert("kDate", c.rule, c.value), c.expected) << c.rule << " " << c.value;
}

TEST_P(ConvertTest, OperatorIsLookedUpByNameThenByItself) {
  EXPECT_EQ(Convert("kUser", "", "张伟"), "ZW");  // user U001
  EXPECT_EQ(Convert("kUser", "", "Guest"), "GU");  // unknown: the name is the code
  EXPECT_EQ(Convert("kUser", "", "王芳"), "");      // U003 has no contrapose code
}

TEST_P(ConvertTest, PeriodIsTheTwoDigitNumberOfThePeriodHoldingTheDate) {
  struct Case {
    const char* value;
    const char* expected;
  } cases[] = {
      {"2026-08-15", "08"},
      {"2026-12-01T09:00:00", "12"},
      {"2026-08-01", "08"},           // first day, both ends included
      {"2026-08-31", "08"},           // last day at midnight
      {"2026-08-31T10:00:00", "00"},  // after the period's end on its last day
      {"2027-01-05", "00"},
      {"no date", ""},
      // Every form the date prefix reads, with the time of day where there is one.
      {"2026/08/15", "08"},
      {"2026-08-15 ", "08"},
      {" 2026-8-1", "08"},
      {"2026-08-31 10:00:00", "00"},
      {"2026-08-31t10:00:00", "00"},
      {"2026/08/31T00:00:00", "08"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert("kPeriod", "", c.value), c.expected) << c.value;
}

TEST_P(ConvertTest, PeriodWithoutAccountIdAndYearIsZeroZero) {
  Open()->Execute("DELETE FROM PQSYSTEM.sx_account");
  EXPECT_EQ(Convert("kPeriod", "", "2026-08-15"), "00");
}

TEST_P(ConvertTest, KindsWithoutConversionPassTheValueThrough) {
  for (const char* kind : {"kSite", "kNone", "kConst", "kOther"})
    EXPECT_EQ(Convert(kind, "xx", " a B "), " a B ") << kind;
}

TEST_P(ConvertTest, AccountIdAndYearAreReadOncePerThread) {
  ASSERT_TRUE(bill->GetAccIDandYear());
  EXPECT_EQ(Module().gAccID, "001");
  EXPECT_EQ(Module().gYear, "2026");
  // Not read again: the thread keeps what it read, even when the account is gone.
  Open()->Execute("DELETE FROM PQSYSTEM.sx_account");
  EXPECT_TRUE(bill->GetAccIDandYear());
  EXPECT_EQ(Module().gAccID, "001");
}

TEST_P(ConvertTest, AccountIdAndYearUnknownOrUnreadable) {
  Module().gAccID = "001";
  Open()->Execute("DELETE FROM PQSYSTEM.sx_account");
  EXPECT_FALSE(bill->GetAccIDandYear());
  EXPECT_EQ(Module().gAccID, "001");  // what was set before stays

  Open()->Execute("DROP TABLE AccInformation");
  EXPECT_FALSE(bill->GetAccIDandYear());
}

TEST_P(ConvertTest, ContraposeLookupRaisesWhatTheConversionSwallows) {
  Open()->Execute("DROP TABLE VoucherContrapose");
  EXPECT_THROW(bill->GetContrapose("customer", "C001"), pqcom::ComError);
  EXPECT_EQ(Convert("kArch", "", "C001"), "");
}

PQ_INSTANTIATE_FOR_ENGINES(ConvertTest);

}  // namespace
