// Generation of missing contrapose codes, and the questions the contrapose pane asks
// about a kind, on the sample account on both database engines.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ModError.h"
#include "engine/ModGolbal.h"
#include "engine/ModuleState.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/fresh_account.h"

using pqcom::Variant;

// Friend of the dialog: the private operations of the generation, called directly.
class EditModeProbe {
 public:
  // Forwards to the dialog's private FillContrapose, with an empty prefix when none is given. The
  // tests judge its outcome only by the VoucherContrapose rows it leaves and by GetLastErr,
  // because it returns nothing.
  static void FillContrapose(frmSetup& d, clsSingle& kind, const std::string& len,
                             const std::string& prefix = {}) {
    d.FillContrapose(kind, len, prefix);
  }
  // MakeContraposeCode is static on frmSetup, so the parameterized cases below call it without a
  // dialog or a database.
  static std::string MakeContraposeCode(const std::string& code, const std::string& len) {
    return frmSetup::MakeContraposeCode(code, len);
  }
  // The length comes back as text, and is "" when no bill-type slot matches or the query fails, as
  // the later tests expect.
  static std::string GetPrefixLen(frmSetup& d, const std::string& code) { return d.GetPrefixLen(code); }
  // Unlike GetPrefixLen, this question throws pqcom::ComError on a failed connection instead of
  // recording the error.
  static bool IsPrefixUsed(frmSetup& d, const std::string& code) { return d.IsPrefixUsed(code); }
  static std::string GetClassCodeField(const std::string& table) { return frmSetup::GetClassCodeField(table); }
};

namespace {

// One VoucherContrapose row: cSeed, iContentType, cSeedName, iSize, cCode.
using Row = std::tuple<std::string, std::int32_t, std::string, std::int32_t, std::string>;
using Rows = std::vector<Row>;

// ---- the default code, without a database ----

struct CodeCase {
  // The archive or class code to fit.
  const char* code;
  // The length as text, in the same form FillContrapose receives it; it is not parsed by the test.
  const char* len;
  const char* expected;
};

class DefaultContraposeCode : public ::testing::TestWithParam<CodeCase> {};

// The length counts ANSI bytes, so each double-byte character uses two of them.
TEST_P(DefaultContraposeCode, FitsTheCodeToTheLengthInAnsiBytes) {
  const CodeCase& c = GetParam();
  EXPECT_EQ(EditModeProbe::MakeContraposeCode(c.code, c.len), c.expected)
      << "code \"" << c.code << "\" length \"" << c.len << "\"";
}

// Traces: "12" at 4 gets zeros on the left and becomes "0012"; "ABCDE" at 3 keeps its rightmost
// bytes, "CDE"; a length that is "0", empty, non-numeric or negative gives "". Trimming drops
// whole characters from the left, so "X甲乙丙" at 3 gives the four-byte "乙丙", and "AB中" at 3 gives
// "B中".
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultContraposeCode,
    ::testing::Values(CodeCase{"12", "4", "0012"}, CodeCase{"ABCDE", "3", "CDE"}, CodeCase{"", "3", "000"},
                      CodeCase{"ABC", "0", ""}, CodeCase{"ABC", "", ""}, CodeCase{"ABC", "x", ""},
                      CodeCase{"ABC", "-1", ""}, CodeCase{"ABC", "3", "ABC"},
                      // zeros fill bytes: one double-byte character takes two of the four
                      CodeCase{"中", "4", "00中"}, CodeCase{"中", "2", "中"},
                      // the last character alone is too wide: nothing is left, so "A"s
                      CodeCase{"A中", "1", "A"}, CodeCase{"中", "3", "0中"},
                      // three double-byte characters for 3 bytes: one is dropped, not more
                      CodeCase{"X甲乙丙", "3", "乙丙"}, CodeCase{"AB中", "3", "B中"}));

// The table name is compared without regard to case, and any other table, including "", has no
// code column.
TEST(ClassCodeField, NamesTheCodeColumnOfTheThreeClassTablesInAnyCase) {
  EXPECT_EQ(EditModeProbe::GetClassCodeField("customerclass"), "cCCCode");
  EXPECT_EQ(EditModeProbe::GetClassCodeField("VendorClass"), "cVCCode");
  EXPECT_EQ(EditModeProbe::GetClassCodeField("vendorCLASS"), "cVCCode");
  EXPECT_EQ(EditModeProbe::GetClassCodeField("DISTRICTCLASS"), "cDCCode");
  EXPECT_EQ(EditModeProbe::GetClassCodeField("vendor"), "");
  EXPECT_EQ(EditModeProbe::GetClassCodeField(""), "");
}

// ---- generation on both engines ----

class ContraposeGeneration : public pqtest::AccountTest {
 protected:
  // Returns at once when the base fixture skipped this engine or failed. Module state is reset
  // before the dialog is made so globals from earlier tests cannot leak in, and the last error is
  // cleared so each GetLastErr check sees only this test's error.
  void SetUp() override {
    AccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    editortest::ResetModuleState();
    dialog = std::make_unique<frmSetup>();
    dialog->strConnect = connectString();
    SetLastErr(0);
  }
  // The dialog is destroyed before the module state is reset and the account is torn down.
  void TearDown() override {
    dialog.reset();
    editortest::ResetModuleState();
    AccountTest::TearDown();
  }

  // The rows under a contrapose key, by seed.
  Rows RowsOf(const std::string& key) const {
    // The rows are selected by cContent, the key the generation writes under, which is not always
    // the kind's own code.
    pqdb::Recordset rs = Open()->Query(
        "SELECT cSeed, iContentType, cSeedName, iSize, cCode FROM VoucherContrapose WHERE cContent = ?",
        {Variant(key)});
    Rows rows;
    for (; !rs.IsEOF(); rs.MoveNext())
      rows.emplace_back(NullToStr(rs.Field("cSeed")), NullToLng(rs.Field("iContentType")),
                        NullToStr(rs.Field("cSeedName")), NullToLng(rs.Field("iSize")),
                        NullToStr(rs.Field("cCode")));
    // Tuples sort by cSeed first, so whole-vector comparisons do not depend on the order the
    // engine returns the rows in.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  std::int64_t CountAll() const {
    // Counts rows under every key, so a test can prove a call wrote nothing anywhere.
    return NullToLng(Open()->Query("SELECT COUNT(*) AS n FROM VoucherContrapose").Field("n"));
  }
  // Rows go under cArchName when it is set and under cContent otherwise: Kind(6, "cMaker",
  // "SX_User", …) writes under "SX_User", while Kind(6, "cOper", "", "") writes under "cOper". The
  // type is 1 for archive kinds, 0 for class kinds and 6 for operator kinds in these tests.
  static pqcom::ComPtr<clsSingle> Kind(std::int32_t type, const std::string& code, const std::string& archName,
                                       const std::string& archField) {
    auto kind = pqcom::MakeObject<clsSingle>();
    kind->iContentType = type;
    kind->cContent = code;
    kind->cArchName = archName;
    kind->cArchFieldName = archField;
    return kind;
  }

  std::unique_ptr<frmSetup> dialog;
};

// C001 and C002 keep the codes they already had. C003 and C004 are added with their own code,
// because "C003" already fits 4 bytes.
TEST_P(ContraposeGeneration, AnArchiveKindGetsTheMissingCodesWithTheLengthItsBillTypesGive) {
  // cCusCode is the customer archive; the sales order gives it 4 characters.
  EXPECT_TRUE(dialog->UpdatePrefixS("cCusCode"));
  EXPECT_EQ(RowsOf("customer"), (Rows{{"C001", 1, "null", 4, "BJHD"},
                                      {"C002", 1, "null", 4, "SHYH"},
                                      {"C003", 1, "null", 4, "C003"},
                                      {"C004", 1, "null", 4, "C004"}}));
  EXPECT_EQ(GetLastErr(), 0);
}

TEST_P(ContraposeGeneration, AClassKindGetsACodeForEveryLevelOfItsClassTable) {
  // The delivery gives the customer class 2 characters; the pane later shows only the
  // codes that fit the rule's level.
  EXPECT_TRUE(dialog->UpdatePrefixS("cCCCode"));
  // "01" and "02" keep codes that fitting cannot produce, so they held rows before the call. The
  // new levels take their rightmost two bytes: "0101001" becomes "01" and "0102" becomes "02".
  EXPECT_EQ(RowsOf("customerclass"), (Rows{{"01", 0, "null", 2, "PF"},
                                           {"0101", 0, "null", 2, "01"},
                                           {"0101001", 0, "null", 2, "01"},
                                           {"0102", 0, "null", 2, "02"},
                                           {"02", 0, "null", 2, "LS"},
                                           {"0201", 0, "null", 2, "01"}}));
}

// A second run must change neither this key's rows nor the table-wide count.
TEST_P(ContraposeGeneration, AKindWhoseEveryCodeHasARowWritesNothing) {
  ASSERT_TRUE(dialog->UpdatePrefixS("cVCCode"));
  const Rows once = RowsOf("vendorclass");
  ASSERT_EQ(once.size(), 3u);
  const std::int64_t total = CountAll();
  EXPECT_TRUE(dialog->UpdatePrefixS("cVCCode"));
  EXPECT_EQ(RowsOf("vendorclass"), once);
  EXPECT_EQ(CountAll(), total);
}

// A date kind has no codes to generate, yet the call still reports success and records no error.
TEST_P(ContraposeGeneration, ADateKindGeneratesNothingAndAnswersTrue) {
  const std::int64_t total = CountAll();
  EXPECT_TRUE(dialog->UpdatePrefixS("dDate"));
  EXPECT_EQ(CountAll(), total);
  EXPECT_EQ(GetLastErr(), 0);
}

TEST_P(ContraposeGeneration, OperatorsWithRightsInTheAccountAreChosenOnceAndThoseUnderSX_UserSkipped) {
  // demo holds rights twice, U001 itself and through role R01, U003 through the role;
  // U004 holds none. U001 and U002 already have a row under SX_User.
  auto kind = Kind(6, "cOper", "", "");
  // Length 2 fits "U003" to "03" and "demo" to "mo"; demo appears once even though it holds rights
  // both directly and through a role.
  EditModeProbe::FillContrapose(*dialog, *kind, "2", "PQSYSTEM");
  EXPECT_EQ(RowsOf("cOper"), (Rows{{"U003", 6, "null", 2, "03"}, {"demo", 6, "null", 2, "mo"}}))
      << "the kind's own key differs from SX_User, and still U001 and U002 are skipped";

  // Removing U001's SX_User row makes U001 a missing code again. U002 keeps its old size-2 row
  // "LN" even though the new length is 3.
  Open()->Execute("DELETE FROM VoucherContrapose WHERE cContent = 'SX_User' AND cSeed = 'U001'");
  auto users = Kind(6, "cMaker", "SX_User", "cUser_Id");
  EditModeProbe::FillContrapose(*dialog, *users, "3");
  EXPECT_EQ(RowsOf("SX_User"), (Rows{{"U001", 6, "null", 3, "001"},
                                     {"U002", 6, "null", 2, "LN"},
                                     {"U003", 6, "null", 3, "003"},
                                     {"demo", 6, "null", 3, "emo"}}));
  EXPECT_EQ(GetLastErr(), 0);
}

TEST_P(ContraposeGeneration, AnOperatorKindThroughUpdatePrefixSTakesTheLengthOfItsSlot) {
  // The delivery holds cMaker in its second slot with 2 characters.
  EXPECT_TRUE(dialog->UpdatePrefixS("cMaker"));
  const Rows rows = RowsOf("SX_User");
  EXPECT_NE(std::find(rows.begin(), rows.end(), Row{"demo", 6, "null", 2, "mo"}), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), Row{"U003", 6, "null", 2, "03"}), rows.end());
  EXPECT_EQ(rows.size(), 4u);
}

TEST_P(ContraposeGeneration, AKindNoBillTypeUsesGetsEmptyCodesOfLengthZero) {
  // No bill type uses this kind, so the length is "". Below, the new rows get size 0 and an empty
  // code, while "1" and "2" keep their existing size-1 rows.
  EXPECT_EQ(EditModeProbe::GetPrefixLen(*dialog, "cNobody"), "");
  auto kind = Kind(0, "cDistrict", "districtclass", "");
  EditModeProbe::FillContrapose(*dialog, *kind, EditModeProbe::GetPrefixLen(*dialog, "cNobody"));
  EXPECT_EQ(RowsOf("districtclass"), (Rows{{"1", 0, "null", 1, "N"},
                                           {"101", 0, "null", 0, ""},
                                           {"102", 0, "null", 0, ""},
                                           {"2", 0, "null", 1, "E"},
                                           {"201", 0, "null", 0, ""}}));
}

// Covers an empty table name, a name carrying a second statement and an unknown table. Each must
// record an error, and the table-wide count must stay the same afterwards.
TEST_P(ContraposeGeneration, ChoosingTheCodesFailsWithoutAValidArchiveTableAndRecordsTheError) {
  const std::int64_t total = CountAll();
  for (const char* table : {"", "customer; DELETE FROM VoucherContrapose", "nosuchtable"}) {
    SetLastErr(0);
    auto kind = Kind(1, "cCusCode", table, "cCusCode");
    EditModeProbe::FillContrapose(*dialog, *kind, "4");
    EXPECT_NE(GetLastErr(), 0) << "table \"" << table << "\"";
  }
  SetLastErr(0);
  auto badColumn = Kind(1, "cCusCode", "customer", "cCusCode\"--");
  EditModeProbe::FillContrapose(*dialog, *badColumn, "4");
  // A malformed column name gives this error code in particular, and no row is written.
  EXPECT_EQ(GetLastErr(), pqcom::err::kInvalidProcedureCall);
  EXPECT_EQ(CountAll(), total);
}

TEST_P(ContraposeGeneration, ANullSeedDoesNotHideTheMissingCodes) {
  // Inserts a row whose cSeed is SQL NULL under "vendor", ahead of the fill.
  Open()->Execute(
      "INSERT INTO VoucherContrapose (cContent, iContentType, cSeedName, cSeed, iSize, cCode)"
      " VALUES ('vendor', 1, 'null', NULL, 3, 'XXX')");
  auto kind = Kind(1, "cVenCode", "vendor", "cVenCode");
  EditModeProbe::FillContrapose(*dialog, *kind, "3");
  const Rows rows = RowsOf("vendor");
  EXPECT_NE(std::find(rows.begin(), rows.end(), Row{"V003", 1, "null", 3, "003"}), rows.end());
  // The four rows include the inserted row with the NULL seed; V003 is still added with the code
  // "003".
  EXPECT_EQ(rows.size(), 4u);
}

TEST_P(ContraposeGeneration, ALargeArchiveIsInsertedInFull) {
  auto db = Open();
  std::vector<std::string> expected = {"01", "0101", "02"};
  // Adds seeds "91000" through "91449", so the archive holds 453 class codes in all.
  for (int i = 0; i < 450; ++i) {
    const std::string code = "9" + std::to_string(1000 + i);
    db->Execute("INSERT INTO vendorclass (cVCCode, cVCName) VALUES (?, ?)", {Variant(code), Variant("x")});
    expected.push_back(code);
  }
  auto kind = Kind(0, "cVCCode", "vendorclass", "");
  EditModeProbe::FillContrapose(*dialog, *kind, "5");
  const Rows rows = RowsOf("vendorclass");
  std::vector<std::string> seeds;
  for (const Row& r : rows) seeds.push_back(std::get<0>(r));
  // Sorted so the list compares with RowsOf's order by seed.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seeds, expected);
  // "91449" is already 5 bytes, so at length 5 it is stored unchanged.
  EXPECT_NE(std::find(rows.begin(), rows.end(), Row{"91449", 0, "null", 5, "91449"}), rows.end());
}

TEST_P(ContraposeGeneration, PrefixLengthIsTheFirstExactlyMatchingSlotOfABillType) {
  EXPECT_EQ(EditModeProbe::GetPrefixLen(*dialog, "cMaker"), "2") << "the delivery's second slot";
  EXPECT_EQ(EditModeProbe::GetPrefixLen(*dialog, "cVCCode"), "2");
  // The slot comparison is exact, whereas the database's own match ignores case.
  EXPECT_EQ(EditModeProbe::GetPrefixLen(*dialog, "cvccode"), "")
      << "the database matches the other case, the slot does not";
  EXPECT_EQ(GetLastErr(), 0);

  // Once bill type PP's Prefix1Len is NULL, cVCCode has no length, so PP's first slot was the one
  // that matched.
  Open()->Execute("UPDATE VoucherNumber SET Prefix1Len = NULL WHERE CardNumber = 'PP'");
  EXPECT_EQ(EditModeProbe::GetPrefixLen(*dialog, "cVCCode"), "");
}

TEST_P(ContraposeGeneration, IsPrefixUsedAsksTheDatabase) {
  EXPECT_TRUE(EditModeProbe::IsPrefixUsed(*dialog, "cVCCode"));
  EXPECT_TRUE(EditModeProbe::IsPrefixUsed(*dialog, "cvccode")) << "the database compares without case";
  EXPECT_FALSE(EditModeProbe::IsPrefixUsed(*dialog, "cNobody"));
}

TEST_P(ContraposeGeneration, FailuresOfThePrefixLengthAreRecordedAndThoseOfTheUseQuestionRaised) {
  // Points the dialog at a file that cannot exist, so every query fails.
  dialog->strConnect = "sqlite3://db=/nonexistent/PQDATA_001_2026.db";
  SetLastErr(0);
  EXPECT_EQ(EditModeProbe::GetPrefixLen(*dialog, "cVCCode"), "");
  EXPECT_NE(GetLastErr(), 0);
  EXPECT_THROW(EditModeProbe::IsPrefixUsed(*dialog, "cVCCode"), pqcom::ComError);
  // UpdatePrefixS skips a kind it cannot load and still returns true.
  EXPECT_TRUE(dialog->UpdatePrefixS("cCusCode")) << "a kind that cannot be loaded is passed over";
}

PQ_INSTANTIATE_FOR_ENGINES(ContraposeGeneration);

// ---- the account id and year of operator kinds ----

class OperatorAccountName : public ::testing::TestWithParam<pqdb::Engine> {};

TEST_P(OperatorAccountName, ADatabaseNameWithoutAccountAndYearIsAFailure) {
  // One name lacks the account id and year altogether, and the other has a different leading word.
  for (const char* name : {"PQDATA_001", "ACCOUNT_001_2026"}) {
    pqtest::FreshAccount account(GetParam(), false, name);
    editortest::ResetModuleState();
    frmSetup dialog;
    dialog.strConnect = account.connectString();
    auto kind = pqcom::MakeObject<clsSingle>();
    kind->iContentType = 6;
    kind->cArchName = "SX_User";
    SetLastErr(0);
    EditModeProbe::FillContrapose(dialog, *kind, "2");
    // A failed parse records error 9 and writes no row.
    EXPECT_EQ(GetLastErr(), 9) << name;
    EXPECT_EQ(NullToLng(account.Open()->Query("SELECT COUNT(*) AS n FROM VoucherContrapose").Field("n")), 0);
  }
}

PQ_INSTANTIATE_FOR_ENGINES(OperatorAccountName);

}  // namespace
