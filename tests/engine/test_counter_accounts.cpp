// Accounts made elsewhere: rule and counter tables whose columns are of other types than
// the component's own schema gives them, holding numbers beyond 32 bits.
#include <gtest/gtest.h>

#include <string>

#include "engine/ModError.h"
#include "engine/clsBillNumber.h"
#include "tests/engine/test_counter_support.h"

namespace {

class ForeignAccount : public countertest::BareAccountTest {
 protected:
  bool Pg() const { return engine() == pqdb::Engine::PostgreSQL; }
  // Gives a column of a table another type; the column is then Null in every row.
  void Retype(const std::string& table, const std::string& column, const std::string& type) {
    auto db = Open();
    db->Execute("ALTER TABLE " + table + " DROP COLUMN " + column);
    db->Execute("ALTER TABLE " + table + " ADD COLUMN " + column + " " + type);
  }
};

// A start number beyond 32 bits in a floating-point, decimal or text column loads as it
// stands, and a new key's first code carries it; read as 0, every new key started below
// the codes such a start is set to stay clear of. One that is not a whole number known
// exactly fails new keys rather than start them anywhere else; within 32 bits the column
// reads as ever.
TEST_P(ForeignAccount, StartNumberBeyond32BitsInAnyColumnLoadsAsItStands) {
  struct Case {
    const char* sqliteType;
    const char* pgType;
    const char* value;  // SQL
    const char* loaded;
    const char* code;   // the first code of a new key; "" when no code is issued
  };
  const Case cases[] = {
      {"REAL", "double precision", "5000000000", "5000000000", "005000000000"},
      {"REAL", "double precision", "4294967296", "4294967296", "004294967296"},
      {"NUMERIC", "numeric(20,0)", "5000000000", "5000000000", "005000000000"},
      {"TEXT", "text", "' 005000000000 '", "5000000000", "005000000000"},
      {"TEXT", "varchar(20)", "'5000000000.0'", "5000000000", "005000000000"},
      {"REAL", "numeric(20,2)", "5000000000.5", "5000000000.5", ""},
      {"REAL", "double precision", "1e17", "1E+17", ""},
      {"TEXT", "text", "'-5000000000'", "-5000000000", ""},
      {"TEXT", "text", "'99999999999999999999'", "99999999999999999999", ""},
      // Within 32 bits, and no number at all, as before.
      {"REAL", "double precision", "12.5", "12", "000000000012"},
      {"TEXT", "text", "'abc'", "0", "000000000000"},
  };
  countertest::InsertRule(*Open(), "01");
  Open()->Execute("UPDATE VoucherNumber SET GlideLen = 12");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Retype("VoucherNumber", "iStartNumber", Pg() ? c.pgType : c.sqliteType);
    Open()->Execute(std::string("UPDATE VoucherNumber SET iStartNumber = ") + c.value);
    Open()->Execute("DELETE FROM VoucherHistory");
    auto b = pqcom::MakeObject<clsBillNumber>();
    ASSERT_TRUE(b->Initlize(connectString(), "01"));
    EXPECT_EQ(b->StartNumber, c.loaded);
    SetLastErr(countertest::kUntouched);
    EXPECT_EQ(b->GetNumber(b->GetBillFormat()), c.code);
    if (*c.code == '\0') {
      EXPECT_EQ(GetLastErr(), billerr::kNoSerial);
    }
  }
}

PQ_INSTANTIATE_FOR_ENGINES(ForeignAccount);

}  // namespace
