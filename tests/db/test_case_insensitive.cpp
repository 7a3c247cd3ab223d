// Text comparisons in the shipped schema ignore case, as in the suite's database, and the
// values still read back as text spelled as stored.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "tests/support/account_test.h"

namespace {

using pqcom::Variant;
using pqcom::VarType;

class CaseInsensitive : public pqtest::AccountTest {};

// Each probe differs from the stored value only in case, yet must find the row. The value read
// back is still a String spelled exactly as stored, so the comparison ignores case without
// changing what is kept.
TEST_P(CaseInsensitive, EqualityIgnoresCaseOnTheComparedColumns) {
  struct Case {
    const char* table;
    const char* column;
    const char* probe;   // the sample's value in another case
    const char* stored;  // as the sample stores it
  };
  // Each case names a table and column, a probe spelled in another case, and the spelling the
  // sample stores.
  const Case cases[] = {
      {"VoucherNumber", "CardNumber", "pp", "PP"},
      {"VoucherNumber", "Prefix1", "CCUSCODE", "cCusCode"},
      {"VoucherPrefabricateview", "cContent", "ccccode", "cCCCode"},
      {"VoucherContrapose", "cSeed", "c001", "C001"},
      {"VoucherContrapose", "cContent", "CUSTOMER", "customer"},
      {"VoucherHistory", "cContent", "DDATE", "dDate"},
      {"GradeDef", "KEYWORD", "CUSTOMERCLASS", "customerclass"},
      {"CM_GradeDef", "KEYWORD", "cm_typeclass", "CM_TYPECLASS"},
      {"AccInformation", "cName", "CID", "cID"},
      {"customer", "cCusCode", "c002", "C002"},
      {"PQSYSTEM.SX_User", "cUser_Name", "DEMO", "demo"},
      {"PQSYSTEM.SX_User", "cUser_Id", "u001", "U001"},
      {"PQSYSTEM.sx_subsys", "cSub_Id", "ap", "AP"},
  };
  auto db = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.column);
    const auto r = db->Query(std::string("SELECT ") + c.column + " AS v FROM " + c.table +
                                 " WHERE " + c.column + " = ?",
                             {Variant(c.probe)});
    ASSERT_FALSE(r.IsEOF());
    EXPECT_EQ(r.Field("v").type(), VarType::String);
    EXPECT_EQ(r.Field("v").ToText(), c.stored);
  }
}

// NOT IN ('hideitem') has to exclude AppName values stored in another case, and 'st' has to match
// subsystem ids stored in upper case. Three rules remain.
TEST_P(CaseInsensitive, InListsAndJoinsIgnoreCaseToo) {
  auto db = Open();
  const auto in = db->Query(
      "SELECT count(*) AS n FROM VoucherNumber WHERE AppName NOT IN ('hideitem') AND csub_id = ?",
      {Variant("st")});
  EXPECT_EQ(in.Field("n").ToLong(), 3);
  // After the view rows are changed to lower-case 'pp', the join on CardNumber must still pair
  // both of them with the upper-case 'PP' rule.
  db->Execute("UPDATE VoucherPrefabricateview SET CardNumber = 'pp' WHERE CardNumber = 'PP'");
  const auto joined = db->Query(
      "SELECT count(*) AS n FROM VoucherNumber a JOIN VoucherPrefabricateview b "
      "ON a.CardNumber = b.CardNumber WHERE a.CardNumber = 'PP'");
  EXPECT_EQ(joined.Field("n").ToLong(), 2);
}

PQ_INSTANTIATE_FOR_ENGINES(CaseInsensitive);

}  // namespace
