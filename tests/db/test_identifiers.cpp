// Table and column names from callers are checked and quoted; a bad one never reaches SQL.
#include <gtest/gtest.h>

#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "tests/support/account_test.h"

namespace {

using pqdb::Dialect;
using pqdb::Engine;

TEST(Identifiers, NamesOutsideThePatternAreRefused) {
  const char* bad[] = {"a\"b",  "a'b",       "a b",        "a;b",        "customer;DROP TABLE x",
                       "",      "1abc",      "a.b",        "PQSYSTEM.",  "PQSYSTEM.a.b",
                       "a-b",   "客户",      "a\nb",       "dbo.customer", "[customer]",
                       "`a`",   "PQSYSTEM..sx_user"};
  for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
    const Dialect d(engine);
    for (const char* name : bad) {
      EXPECT_FALSE(Dialect::IsValidIdentifier(name)) << name;
      try {
        d.QuoteIdentifier(name);
        ADD_FAILURE() << "accepted: " << name;
      } catch (const pqcom::ComError& e) {
        EXPECT_EQ(e.number(), pqcom::err::kInvalidProcedureCall);
        EXPECT_NE(e.text().find("Invalid table or column name"), std::string::npos);
      }
    }
  }
}

TEST(Identifiers, QuotingFollowsEachEnginesNameFolding) {
  struct Case {
    const char* name;
    const char* sqlite;
    const char* postgres;
  };
  const Case cases[] = {
      {"cCusCode", "\"cCusCode\"", "\"ccuscode\""},
      {"_x1", "\"_x1\"", "\"_x1\""},
      {"PQSYSTEM.SX_User", "PQSYSTEM.\"SX_User\"", "pqsystem.\"sx_user\""},
      {"pqsystem.sx_user", "PQSYSTEM.\"sx_user\"", "pqsystem.\"sx_user\""},
      {"select", "\"select\"", "\"select\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Dialect(Engine::SQLite).QuoteIdentifier(c.name), c.sqlite);
    EXPECT_EQ(Dialect(Engine::PostgreSQL).QuoteIdentifier(c.name), c.postgres);
  }
}

class TableNames : public pqtest::AccountTest {};

// The schema creates every name unquoted; however a caller spells a name, quoted or not,
// it reaches the same table and column.
TEST_P(TableNames, AnySpellingReachesTheSameTable) {
  auto db = Open();
  const Dialect& d = db->dialect();
  const std::string expected =
      db->Query("SELECT count(*) AS n FROM VoucherNumber").Field("n").ToText();
  for (const char* table : {"VoucherNumber", "vouchernumber", "VOUCHERNUMBER"}) {
    for (const char* column : {"CardNumber", "cardnumber"}) {
      const auto quoted = db->Query("SELECT count(" + d.QuoteIdentifier(column) + ") AS n FROM " +
                                    d.QuoteIdentifier(table));
      EXPECT_EQ(quoted.Field("n").ToText(), expected) << table << "." << column;
    }
    const auto plain = db->Query(std::string("SELECT count(*) AS n FROM ") + table);
    EXPECT_EQ(plain.Field("n").ToText(), expected) << table;
  }
  for (const char* table : {"PQSYSTEM.SX_User", "pqsystem.sx_user"}) {
    const auto r = db->Query("SELECT " + d.QuoteIdentifier("cUser_Name") + " AS n FROM " +
                                 d.QuoteIdentifier(table) + " WHERE cUser_Id = ?",
                             {pqcom::Variant("U001")});
    ASSERT_FALSE(r.IsEOF()) << table;
    EXPECT_EQ(r.Field("n").ToText(), "张伟");
  }
}

// A quoted name that names no column fails the statement on both engines; it never reads
// as a text constant, which would let a misspelt column scan nothing and pass as success.
TEST_P(TableNames, AQuotedNameThatIsNoColumnFails) {
  auto db = Open();
  const std::string sql =
      "SELECT max(" + db->dialect().QuoteIdentifier("cNoSuchCode") + ") AS m FROM VoucherNumber";
  EXPECT_THROW(db->Query(sql), pqdb::DbError);
}

PQ_INSTANTIATE_FOR_ENGINES(TableNames);

}  // namespace
