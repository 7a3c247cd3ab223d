// The dialect's pieces give the same results on both engines, so a statement written
// once with them means the same everywhere.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "tests/support/account_test.h"

namespace {

using pqcom::Variant;

class DialectPieces : public pqtest::AccountTest {
 protected:
  // The account database starts without sample rows; each test fills its own scratch table.
  bool WithSample() const override { return false; }
  // When the base skips the engine or fails fatally there is no usable database, so the codes
  // table is created only after those checks.
  void SetUp() override {
    pqtest::AccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    db_ = Open();
    db_->Execute("CREATE TABLE codes (x VARCHAR(40))");
  }
  // The connection is released before the base TearDown, which removes the database.
  void TearDown() override {
    db_.reset();
    pqtest::AccountTest::TearDown();
  }
  void Put(const char* value) { db_->Execute("INSERT INTO codes (x) VALUES (?)", {Variant(value)}); }
  // Returns the expression's value for the one row whose x equals value.
  Variant One(const std::string& expr, const char* value) {
    return db_->Query("SELECT " + expr + " AS v FROM codes WHERE x = ?", {Variant(value)}).Field("v");
  }
  std::unique_ptr<pqdb::Connection> db_;
};

// Each value is inserted and then counted with both x = value and the numeric test, so earlier
// rows do not disturb later cases. Only non-empty strings of plain digits pass. Signs, spaces,
// points and exponents fail, and 18 digits pass while 19 fail.
TEST_P(DialectPieces, TheNumericTestAcceptsDigitsOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"123", true},  {"007", true},   {"0", true},    {"", false},     {"abc", false},
      {"12a", false}, {" 12", false},  {"1.5", false}, {"-1", false},   {"+1", false},
      {"1e5", false}, {"123456789012345678", true},    {"1234567890123456789", false},
  };
  const pqdb::Dialect& d = db_->dialect();
  for (const auto& [value, numeric] : cases) {
    Put(value);
    const auto r = db_->Query("SELECT count(*) AS n FROM codes WHERE x = ? AND " + d.IsNumeric("x"),
                              {Variant(value)});
    EXPECT_EQ(r.Field("n").ToLong(), numeric ? 1 : 0) << "'" << value << "'";
  }
}

// Only numeric rows count, and they are compared as numbers. "0041" counts as 41, and 123 beats 9,
// which would win if the values were compared as text. The result is I4, and the field name is
// matched without regard to case. With no rows, MAX gives Null.
TEST_P(DialectPieces, TheLargestSerialIsTakenAsANumber) {
  for (const char* v : {"0041", "9", "123", "x77", ""}) Put(v);
  const pqdb::Dialect& d = db_->dialect();
  const auto r = db_->Query("SELECT MAX(" + d.ToNumber("x") + ") AS MaxCode FROM codes WHERE " +
                            d.IsNumeric("x"));
  EXPECT_EQ(r.Field("MaxCode").type(), pqcom::VarType::I4);
  EXPECT_EQ(r.Field("maxcode").ToLong(), 123);
  const auto none = db_->Query("SELECT MAX(" + d.ToNumber("x") + ") AS MaxCode FROM codes WHERE " +
                               d.IsNumeric("x") + " AND x = 'none'");
  EXPECT_TRUE(none.Field("MaxCode").IsNull());
}

// Length, Left and Right count characters, not bytes, so "中文ab" has length 4. Right with 0 gives
// "", and a count longer than the text gives the whole value.
TEST_P(DialectPieces, TextPiecesCountCharacters) {
  Put("中文ab");
  Put("abcdef");
  const pqdb::Dialect& d = db_->dialect();
  EXPECT_EQ(One(d.Length("x"), "中文ab").ToLong(), 4);
  EXPECT_EQ(One(d.Left("x", "1"), "中文ab").ToText(), "中");
  // Left also accepts a bound parameter for its count.
  const auto bound = db_->Query("SELECT " + d.Left("x", "?") + " AS v FROM codes WHERE x = ?",
                                {Variant(std::int32_t{3}), Variant("abcdef")});
  EXPECT_EQ(bound.Field("v").ToText(), "abc");
  EXPECT_EQ(One(d.Right("x", "2"), "abcdef").ToText(), "ef");
  EXPECT_EQ(One(d.Right("x", "0"), "abcdef").ToText(), "");
  EXPECT_EQ(One(d.Right("x", "9"), "abcdef").ToText(), "abcdef");
  EXPECT_EQ(One(d.Right("x", "3"), "中文ab").ToText(), "文ab");
  EXPECT_EQ(One(d.Upper("x"), "abcdef").ToText(), "ABCDEF");
}

// Appending the Limit1 suffix after ORDER BY must give a valid statement that returns one row.
TEST_P(DialectPieces, LimitSuffixRuns) {
  for (const char* v : {"a", "b", "c"}) Put(v);
  const pqdb::Dialect& d = db_->dialect();
  EXPECT_EQ(db_->Query("SELECT x FROM codes ORDER BY x" + d.Limit1()).RecordCount(), 1);
}

// An IdentityColumn numbers new rows itself, starting at 1.
TEST_P(DialectPieces, TheDatabaseNumbersAnIdentityColumn) {
  db_->Execute("CREATE TABLE numbered (AutoId " + db_->dialect().IdentityColumn() + ", v VARCHAR(5))");
  db_->Execute("INSERT INTO numbered (v) VALUES ('a')");
  db_->Execute("INSERT INTO numbered (v) VALUES ('b')");
  const auto r = db_->Query("SELECT AutoId, v FROM numbered ORDER BY AutoId");
  ASSERT_EQ(r.RecordCount(), 2);
  EXPECT_EQ(r.Field("AutoId").ToLong(), 1);
}

PQ_INSTANTIATE_FOR_ENGINES(DialectPieces);

}  // namespace
