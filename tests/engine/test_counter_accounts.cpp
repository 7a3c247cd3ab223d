// Accounts made elsewhere: rule and counter tables whose columns are of other types than
// the component's own schema gives them, holding numbers beyond 32 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ModError.h"
#include "engine/SerialCounter.h"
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

// A start beyond 32 bits goes back as it was loaded when the rule is saved, where the
// column takes it (a 64-bit column, SQLite's INTEGER): a save failed for every such rule,
// whatever had been changed. Where the column does not take it (the component's own
// schema on PostgreSQL) the save fails and leaves the row as it was.
TEST_P(ForeignAccount, StartNumberBeyond32BitsIsSavedWhereTheColumnTakesIt) {
  countertest::InsertRule(*Open(), "01");
  if (Pg()) Open()->Execute("ALTER TABLE VoucherNumber ALTER COLUMN iStartNumber TYPE BIGINT");
  Open()->Execute("UPDATE VoucherNumber SET iStartNumber = 5000000000, GlideLen = 10");
  const auto stored = [&] {
    pqdb::Recordset rs = Open()->Query("SELECT iStartNumber, GlideLen FROM VoucherNumber");
    return rs.Field(0).ToText() + "/" + rs.Field(1).ToText();
  };
  auto b = countertest::LoadEngine(connectString(), "01");
  b->GlideLen = 12;
  EXPECT_TRUE(b->Save());
  EXPECT_EQ(stored(), "5000000000/12");
  b->StartNumber = "999999999999999999";
  EXPECT_TRUE(b->Save());
  EXPECT_EQ(stored(), "999999999999999999/12");
  if (Pg()) {
    Open()->Execute("ALTER TABLE VoucherNumber ALTER COLUMN iStartNumber TYPE INTEGER USING 7");
    b->StartNumber = "2147483648";
    b->GlideLen = 14;
    EXPECT_FALSE(b->Save());
    EXPECT_EQ(stored(), "7/12");
  }
}

// A counter table made afresh with the text columns of `columns` (the engine's own type
// when empty) and then `setup` (statements one to a line).
void MakeCounterTable(pqdb::Connection& db, const std::string& columns, const std::string& setup) {
  const bool pg = db.dialect().engine() == pqdb::Engine::PostgreSQL;
  const std::string text = !columns.empty() ? columns : pg ? "citext" : "VARCHAR(100) COLLATE NOCASE";
  db.Execute("DROP TABLE IF EXISTS VoucherHistory");
  db.Execute(std::string("CREATE TABLE VoucherHistory (AutoId ") +
             (pg ? "INTEGER GENERATED BY DEFAULT AS IDENTITY" : "INTEGER") +
             " PRIMARY KEY, CardNumber " + text + ", iRdFlagSeed INTEGER, cContent " + text +
             ", cContentRule " + text + ", cSeed " + text + ", cNumber " + text + ")");
  for (std::size_t at = 0; at < setup.size();) {
    const std::size_t end = std::min(setup.find('\n', at), setup.size());
    db.ExecuteScript(setup.substr(at, end - at));
    at = end + 1;
  }
}

// A key counts on from its one row and, once it holds a second row (a receive/send row
// made for the card, basis kind and key), advances the bill type's own row alone; both
// with and without a transaction of the step's own. `midway` runs after the key's first
// two steps.
void CountOn(const std::string& connect, const std::string& midway) {
  const CounterRule rule{"01", false, 3, "cDept", "", "1"};
  for (const bool withOutMTS : {false, true}) {
    SCOPED_TRACE(withOutMTS ? "without transaction" : "in a transaction");
    auto db = pqdb::Connection::Open(connect);
    db->Execute("DELETE FROM VoucherHistory");
    const SerialCounter counter(connect, rule);
    EXPECT_EQ(counter.Step("K1", true, {}, withOutMTS), "1");
    EXPECT_EQ(counter.Step("K1", true, {}, withOutMTS), "2");
    EXPECT_EQ(counter.Step("K1", false, {}, withOutMTS), "3");
    if (!midway.empty() && !withOutMTS) db->Execute(midway);
    countertest::Insert(*db, "VoucherHistory",
                        {{"CardNumber", "01"}, {"iRdFlagSeed", 3}, {"cContent", "cDept"},
                         {"cSeed", "K1"}, {"cNumber", "900"}});
    EXPECT_EQ(counter.Step("K1", true, {}, withOutMTS), "3");
    EXPECT_EQ(counter.Step("K1", true, "50", withOutMTS), "50");
    EXPECT_EQ(counter.Step("K1", true, {}, withOutMTS), "51");
    EXPECT_EQ(counter.Step("K1", false, {}, withOutMTS), "52");
    std::vector<std::string> numbers;
    for (const countertest::CounterRow& row : countertest::CounterRows(*db))
      numbers.push_back(row.cNumber);
    EXPECT_EQ(numbers, (std::vector<std::string>{"51", "900"}));
  }
}

constexpr char kUniqueKeys[] =
    "CREATE UNIQUE INDEX VoucherHistory_RdKey ON VoucherHistory (iRdFlagSeed, "
    "coalesce(cContent, ''), coalesce(cSeed, '')) WHERE iRdFlagSeed IS NOT NULL\n"
    "CREATE UNIQUE INDEX VoucherHistory_BillKey ON VoucherHistory (CardNumber, "
    "coalesce(cContent, ''), coalesce(cSeed, '')) WHERE iRdFlagSeed IS NULL";

// Indexes and triggers an account made elsewhere may have on its counter table, and
// unique keys dropped while the process counts.
TEST_P(ForeignAccount, CounterTablesWithOtherIndexesCountOn) {
  struct Case {
    const char* what;
    bool pg, sqlite;      // the engines that have it
    const char* columns;  // the type of the text columns; "" for the engine's own
    std::string setup;
    const char* midway;
  };
  const Case cases[] = {
      {"no index", true, true, "", "", ""},
      {"the unique keys", true, true, "", kUniqueKeys, ""},
      {"the unique keys dropped while counting", true, true, "", kUniqueKeys,
       "DROP INDEX VoucherHistory_BillKey"},
      {"a partial unique index on other columns", true, true, "",
       "CREATE UNIQUE INDEX vh_other ON VoucherHistory (cSeed, cNumber) WHERE cContentRule = 'x'",
       ""},
      {"a unique index on expressions", true, true, "",
       "CREATE UNIQUE INDEX vh_expr ON VoucherHistory (lower(CardNumber), lower(cContent), "
       "lower(cSeed), coalesce(iRdFlagSeed, 0))",
       ""},
      {"text columns", true, false, "text", kUniqueKeys, ""},
      {"invalid unique keys", true, false, "",
       std::string(kUniqueKeys) +
           "\nUPDATE pg_index SET indisvalid = false WHERE indrelid = 'voucherhistory'::regclass",
       ""},
      {"a trigger", true, false, "",
       "CREATE OR REPLACE FUNCTION vh_touch() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN "
       "NEW; END'\nCREATE TRIGGER vh_trigger BEFORE UPDATE ON VoucherHistory FOR EACH ROW EXECUTE "
       "FUNCTION vh_touch()",
       ""},
      {"a trigger", false, true, "",
       "CREATE TRIGGER vh_trigger AFTER UPDATE ON VoucherHistory BEGIN SELECT 1; END", ""},
  };
  for (const Case& c : cases) {
    if (!(Pg() ? c.pg : c.sqlite)) continue;
    SCOPED_TRACE(c.what);
    MakeCounterTable(*Open(), c.columns, c.setup);
    CountOn(connectString(), c.midway);
  }
}

// On PostgreSQL a table with a rule on UPDATE, or whose unique constraint is deferrable,
// refuses INSERT ... ON CONFLICT (and a rule refuses an UPDATE inside WITH): a key's
// first row is made, and the key counts on, all the same.
TEST_P(ForeignAccount, CounterTablesThatRefuseOnConflictCountOn) {
  if (!Pg()) GTEST_SKIP() << "a PostgreSQL table";
  for (const char* setup :
       {"CREATE RULE vh_rule AS ON UPDATE TO VoucherHistory DO ALSO NOTIFY vh_changed",
        "ALTER TABLE VoucherHistory ADD CONSTRAINT vh_deferred UNIQUE (CardNumber, cContent, "
        "cSeed, iRdFlagSeed) DEFERRABLE INITIALLY DEFERRED"}) {
    SCOPED_TRACE(setup);
    MakeCounterTable(*Open(), "", setup);
    CountOn(connectString(), "");
  }
}

PQ_INSTANTIATE_FOR_ENGINES(ForeignAccount);

}  // namespace
