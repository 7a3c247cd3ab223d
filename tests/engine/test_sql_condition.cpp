// The check that a host's condition stays one condition inside "AND (...)", read as each
// engine reads SQL.
#include <gtest/gtest.h>

#include <string>

#include "engine/SqlCondition.h"
#include "tests/engine/test_counter_support.h"

namespace {

using pqdb::Engine;

TEST(SqlCondition, OneConditionOrNot) {
  struct Case {
    std::string text;
    bool sqlite, postgresql;
  } cases[] = {
      {"", true, true},
      {"cKind = 'a' OR (cKind = 'b' AND (x > 1))", true, true},
      {"cKind = 'it''s'", true, true},
      {"\"odd\"\"name\" = ';--/*)('", true, true},
      {"1=1) OR (1=1", false, false},
      {"(1=1", false, false},
      {")(", false, false},
      {"x = 'open", false, false},
      {"x = 'it''s", false, false},
      {"\"open = 1", false, false},
      {"x = 1; DELETE FROM t", false, false},
      {"x = 1 -- rest", false, false},
      {"x = 1 /* rest */", false, false},
      {"x = $$a$$", false, false},
      {"x = $1", false, false},
      {"x = ?", false, false},
      {"[x] = 1", false, false},
      {"`x` = 1", false, false},
      {std::string("x = 1\0 OR 1=1", 13), false, false},
      // Parameter marks: SQLite reads :name, @name and #name as parameters; PostgreSQL's
      // driver reads :name so (the engine's own parameters reach the server as :p1, :p2),
      // where "::" and ":=" stay, and '@' and '#' are operators.
      {"x <> :p1", false, false},
      {"x <> :1", false, false},
      {"x <> @p1", false, true},
      {"x # 1 = 0", false, true},
      {"x::text = 'a:b' AND f(a := 1) > 0", false, true},
      {"\"a:b\" = 'c:d@e#f' AND t >= '2026-01-01 10:00'", true, true},
      // The driver reads quotes without backslash escapes: what an escape string holds
      // after an escaped quote is outside a quote to it, and a ':' or '?' there would be
      // taken for a parameter.
      {"x = E'a\\'b:c'", false, false},
      {"x = E'\\'' AND y = ':p1'", false, false},
      {"x = E'\\'' AND y = '?'", false, false},
      {"x = E'\\'' AND y = '::' AND z = ':='", false, true},
      // An escape string of PostgreSQL: the backslash keeps the quote inside. SQLite has
      // none: there the quote ends the string, and the rest leaves one open.
      {"x = E'it\\'s'", false, true},
      {"x = e'a\\\\' AND y = 1", true, true},
      {"x = E'\\'' OR 1=1) UNION ALL SELECT 424242 --'", true, false},
      // A letter E that ends a name does not make an escape string.
      {"x = typE'a\\' OR 1=1", true, true},
      {"x = a1E'a\\' OR 1=1", true, true},
      // After an operator, a quoted name or a number it does: older servers end 1E'...'
      // after the 1 (newer ones refuse it).
      {"x=E'\\'') OR (1=1 OR '", true, false},
      {"\"x\"E'\\'') OR (1=1 OR '", true, false},
      {"x = 1E'\\'') OR (1=1 OR '", true, false},
      {"x = .5e'\\'') OR (1=1 OR '", true, false},
      {"x = 1_e'\\') OR (1=1 OR '", false, false},
      // PostgreSQL joins a string to a quoted text after whitespace holding a line break,
      // and reads the second in the first one's mode: after E'...' a backslash escapes.
      {"cCode <> E'a'\n'\\' = ') UNION ALL SELECT 424242, 424242 ORDER BY 1 DESC LIMIT "
       "(1 + CASE WHEN E'\\'x' IS NULL THEN 0 ELSE 0 END",
       true, false},
      {"x <> E'a'\r'\\' = ') OR (1 = 1 OR E'\\'x' IS NULL", true, false},
      {"x <> E'a'\r\n'\\' = ') OR (1 = 1 OR E'\\'x' IS NULL", true, false},
      {"x <> E'a' \t\f\n\t '\\' = ') OR (1 = 1 OR E'\\'x' IS NULL", true, false},
      {"x <> E'a'\v\n'\\' = ') OR (1 = 1 OR E'\\'x' IS NULL", true, false},
      {"x <> E'a'\n'b'\n'\\' = ') OR (1 = 1 OR E'\\'x' IS NULL", true, false},
      {"x = E'a'\n'\\'", true, false},
      // Without a line break there is no joining, and a plain string stays plain.
      {"x = E'a' \t'\\') OR (1=1", false, false},
      {"x = 'a'\n'b'", true, true},
      {"x = 'a'\n'\\' OR (1=1)", true, true},
      {"x = 'a'\nE'\\'' OR (1=1)", false, true},
      // The other prefixes make plain strings.
      {"x = U&'a\\' OR 1=1", true, true},
      {"x = U&'a'\n'\\' OR 1=1", true, true},
      {"x = N'a\\' OR B'01' = X'0a'", true, true},
      {"x = u&\"a\\\" = 1", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSingleCondition(c.text, Engine::SQLite), c.sqlite) << c.text;
    EXPECT_EQ(IsSingleCondition(c.text, Engine::PostgreSQL), c.postgresql) << c.text;
  }
}

}  // namespace

namespace {

class ConditionSession : public countertest::BareAccountTest {};

// The scan that carries a host's condition runs on a session of its own, restricted and
// then closed: no session the pool hands out later is read-only, and the rule's store,
// which writes through the same connection string, works after it.
TEST_P(ConditionSession, NoRestrictedSessionReachesALaterUser) {
  auto db = Open();
  db->Execute(
      "INSERT INTO VoucherNumber (CardNumber, iStartNumber, Prefix1Len, Prefix2Len, Prefix3Len,"
      " GlideLen) VALUES ('S1', 1, 0, 0, 0, 4)");
  db->Execute("CREATE TABLE SyncBill (cCode VARCHAR(30))");
  db->Execute("INSERT INTO SyncBill (cCode) VALUES ('0007')");
  db.reset();
  auto bill = countertest::LoadEngine(connectString(), "S1");
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(bill->DataSynchronizationA("SyncBill", "cCode", "0001", "", "cCode <> 'x'"));
    EXPECT_FALSE(bill->DataSynchronizationA("SyncBill", "cCode", "0001", "", "no_such_column = 1"));
  }
  EXPECT_TRUE(bill->Save());
  const std::string readOnly = engine() == pqdb::Engine::SQLite ? "PRAGMA query_only"
                                                                 : "SELECT current_setting('transaction_read_only') = 'on'";
  std::vector<std::unique_ptr<pqdb::Connection>> held;
  for (int i = 0; i < 8; ++i) {
    held.push_back(Open());
    EXPECT_FALSE(held.back()->Query(readOnly).Field(std::size_t{0}).ToBool()) << i;
    EXPECT_FALSE(held.back()->InTransaction()) << i;
  }
}

PQ_INSTANTIATE_FOR_ENGINES(ConditionSession);

}  // namespace
