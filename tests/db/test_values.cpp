// Values and Nulls go through bound parameters and come back with their types, on both
// engines; statement text, fields and connection properties behave alike.
#include <gtest/gtest.h>

#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "tests/support/account_test.h"

namespace {

using pqcom::Variant;
using pqcom::VarType;
using pqdb::DbError;

// Builds a Date variant from calendar parts through pqcom::DateFromParts; if the parts are
// refused, the test records a failure and v keeps its starting 0.
Variant DateOf(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
  pqcom::DateParts p;
  p.year = y;
  p.month = m;
  p.day = d;
  p.hour = hh;
  p.minute = mm;
  p.second = ss;
  double v = 0;
  EXPECT_TRUE(pqcom::DateFromParts(p, &v));
  return Variant::Date(v);
}

class Values : public pqtest::AccountTest {
 protected:
  bool WithSample() const override { return false; }
  // Each test gets a fresh rt table, so the row counts read from it start at zero.
  void SetUp() override {
    pqtest::AccountTest::SetUp();
    // When the base SetUp skipped the test or failed fatally, no table is created.
    if (IsSkipped() || HasFatalFailure()) return;
    // One column per value type, so each case writes a single column of its own row, keyed by id.
    Open()->Execute(
        "CREATE TABLE rt (id INTEGER, t VARCHAR(200), i INTEGER, b BIGINT, r DOUBLE PRECISION, "
        "d TIMESTAMP)");
  }
};

TEST_P(Values, EachTypeComesBackAsStored) {
  struct Case {
    const char* column;
    Variant in;
    Variant out;
  };
  // The expected types show how values are widened on the way back. A 16-bit integer comes back as
  // a 32-bit one, and so does a bool (true gives 1). A 64-bit 12 fits in 32 bits and comes back as
  // int32, while 5000000000 stays int64. An Empty variant binds as Null.
  const Case cases[] = {
      {"t", Variant("abc"), Variant("abc")},
      {"t", Variant(""), Variant("")},  // empty text is not Null
      {"t", Variant::Null(), Variant::Null()},
      {"t", Variant(), Variant::Null()},  // Empty binds as Null
      {"t", Variant("中文 ünï"), Variant("中文 ünï")},
      {"t", Variant("O'Brien; DROP TABLE rt; --"), Variant("O'Brien; DROP TABLE rt; --")},
      {"t", Variant("? :p1 $1 \"q\""), Variant("? :p1 $1 \"q\"")},
      {"i", Variant(std::int32_t{42}), Variant(std::int32_t{42})},
      {"i", Variant(std::int32_t{-7}), Variant(std::int32_t{-7})},
      {"i", Variant(std::int16_t{5}), Variant(std::int32_t{5})},
      {"i", Variant(true), Variant(std::int32_t{1})},
      {"i", Variant(false), Variant(std::int32_t{0})},
      {"i", Variant::Null(), Variant::Null()},
      {"b", Variant(std::int64_t{5000000000}), Variant(std::int64_t{5000000000})},
      {"b", Variant(std::int64_t{12}), Variant(std::int32_t{12})},  // fits: I4
      {"r", Variant(1.5), Variant(1.5)},
      {"r", Variant(-0.25), Variant(-0.25)},
      {"d", DateOf(2026, 1, 2, 3, 4, 5), DateOf(2026, 1, 2, 3, 4, 5)},
      {"d", DateOf(2026, 2, 28), DateOf(2026, 2, 28)},
      {"d", Variant::Null(), Variant::Null()},
  };
  auto db = Open();
  int id = 0;
  // Ids run 1, 2, 3 and so on, one per case, so each read returns only the row just written, and
  // the trace names the column and case number on failure.
  for (const auto& c : cases) {
    ++id;
    SCOPED_TRACE(std::string(c.column) + " #" + std::to_string(id));
    db->Execute(std::string("INSERT INTO rt (id, ") + c.column + ") VALUES (?, ?)",
                {Variant(std::int32_t{id}), c.in});
    const auto r = db->Query(std::string("SELECT ") + c.column + " AS v FROM rt WHERE id = ?",
                             {Variant(std::int32_t{id})});
    ASSERT_EQ(r.RecordCount(), 1);
    // Both the variant type and the value must match, so a 12 read back as int64 rather than int32
    // fails here.
    EXPECT_EQ(r.Field("v").type(), c.out.type());
    EXPECT_TRUE(r.Field("v") == c.out) << r.Field("v").ToTextOr("<null>");
  }
}

TEST_P(Values, QuotesAndSemicolonsInParametersStayValues) {
  auto db = Open();
  // Spliced into the SQL text, this would close the VALUES list and run a DELETE; bound as a
  // parameter it is only stored, which the count of 2 confirms.
  const std::string tricky = "x'); DELETE FROM rt; --";
  db->Execute("INSERT INTO rt (id, t) VALUES (1, 'keep')");
  db->Execute("INSERT INTO rt (id, t) VALUES (?, ?)", {Variant(std::int32_t{2}), Variant(tricky)});
  EXPECT_EQ(db->Query("SELECT count(*) AS n FROM rt").Field("n").ToLong(), 2);
  // The literal holds "?", ":x" and "10:30"; the read-back text shows none of them was taken as a
  // parameter, and only the "?" after "t =" is bound.
  const auto r = db->Query("SELECT id, 'it''s ? here at 10:30 :x' AS lit FROM rt WHERE t = ?",
                           {Variant(tricky)});
  ASSERT_EQ(r.RecordCount(), 1);
  EXPECT_EQ(r.Field("id").ToLong(), 2);
  EXPECT_EQ(r.Field("lit").ToText(), "it's ? here at 10:30 :x");
}

// A text with a NUL character is refused on both engines, before anything runs: a server
// would cut it short and so read or write another key than the caller's.
TEST_P(Values, TextsWithANulCharacterAreRefused) {
  auto db = Open();
  db->Execute("INSERT INTO rt (id, t) VALUES (1, 'a')");
  // Built with an explicit length of 3 so the NUL at index 1 is kept; a plain char pointer would
  // stop at "a".
  const std::string cut("a\0b", 3);
  for (const std::string& sql : {std::string("INSERT INTO rt (id, t) VALUES (2, ?)"),
                                 std::string("UPDATE rt SET id = 3 WHERE t = ?")}) {
    try {
      db->Execute(sql, {Variant(cut)});
      ADD_FAILURE() << "ran " << sql;
    } catch (const DbError& e) {
      EXPECT_EQ(e.kind(), DbError::Kind::Statement);
      EXPECT_NE(e.text().find("NUL"), std::string::npos) << e.text();
    }
  }
  // A read with the NUL text is refused too, and the table still holds only row 1, so neither
  // refused write ran.
  EXPECT_THROW(db->Query("SELECT id FROM rt WHERE t = ?", {Variant(cut)}), DbError);
  const auto r = db->Query("SELECT id, t FROM rt");
  ASSERT_EQ(r.RecordCount(), 1);
  EXPECT_EQ(r.Field("id").ToLong(), 1);
}

TEST_P(Values, FieldsAreFoundWithoutRegardToCase) {
  auto db = Open();
  db->Execute("INSERT INTO rt (id, t) VALUES (1, 'a')");
  // The aliases use mixed case so the lookups below must ignore case to find them.
  auto r = db->Query("SELECT id AS AutoId, t AS cSeed FROM rt");
  EXPECT_EQ(r.Field("autoid").ToLong(), 1);
  EXPECT_EQ(r.Field("CSEED").ToText(), "a");
  try {
    r.Field("nothing");
    ADD_FAILURE() << "an unknown field was found";
  } catch (const pqcom::ComError& e) {
    EXPECT_EQ(e.number(), 3265);
  }
  // Past the single row, a field read throws the same error number as a read from an empty result.
  r.MoveNext();
  EXPECT_TRUE(r.IsEOF());
  try {
    r.Field("cSeed");
    ADD_FAILURE() << "a field was read past the last row";
  } catch (const pqcom::ComError& e) {
    EXPECT_EQ(e.number(), 3021);
  }
  const auto empty = db->Query("SELECT id FROM rt WHERE id = 99");
  EXPECT_TRUE(empty.IsEOF());
  EXPECT_TRUE(empty.IsBOF());
  ASSERT_EQ(empty.FieldCount(), 1u);  // an empty result still names its fields
  try {
    empty.Field("ID");
    ADD_FAILURE() << "a field of an empty result was read";
  } catch (const pqcom::ComError& e) {
    EXPECT_EQ(e.number(), 3021);
  }
}

// QueryFirst reads the first row of the ordered result and leaves the statement done
// with: it runs again at once, and a transaction around it commits its write.
TEST_P(Values, QueryFirstReadsTheFirstRowOnly) {
  auto db = Open();
  // Inserted out of order so that ORDER BY DESC, not insertion order, decides the first row, which
  // is 3.
  for (const int id : {2, 3, 1}) db->Execute("INSERT INTO rt (id) VALUES (?)", {Variant(id)});
  db->BeginTrans(pqdb::TransactionIntent::Write);
  // Running the same text twice inside the open transaction shows the first run left no statement
  // pending.
  for (int run = 0; run < 2; ++run) {
    const auto first = db->QueryFirst("SELECT id FROM rt ORDER BY id DESC");
    ASSERT_EQ(first.RecordCount(), 1);
    EXPECT_EQ(first.Field("id").ToLong(), 3);
  }
  EXPECT_EQ(db->Execute("UPDATE rt SET id = 4 WHERE id = 3"), 1);
  db->CommitTrans();
  EXPECT_EQ(db->QueryFirst("SELECT id FROM rt ORDER BY id DESC").Field("id").ToLong(), 4);
  const auto none = db->QueryFirst("SELECT id FROM rt WHERE id = 99");
  EXPECT_TRUE(none.IsEOF());
  EXPECT_EQ(none.FieldCount(), 1u);
  // Two statements are refused by QueryFirst, as they are by Query.
  EXPECT_THROW(db->QueryFirst("SELECT id FROM rt; SELECT 1"), DbError);
}

TEST_P(Values, MisuseOfStatementsIsAStatementError) {
  auto db = Open();
  const char* statements[] = {"SELECT id FROM rt WHERE id = ?",  // one parameter, none given
                              "UPDATE rt SET t = 'a'; DELETE FROM rt",
                              "SELECT nothing FROM nowhere"};
  // Each text fails with kind Statement and kStatementFailed: a missing parameter value, a second
  // statement, and an unknown table.
  for (const char* sql : statements) {
    try {
      db->Query(sql);
      ADD_FAILURE() << "ran: " << sql;
    } catch (const DbError& e) {
      EXPECT_EQ(e.kind(), DbError::Kind::Statement) << sql;
      EXPECT_EQ(e.number(), pqdb::err::kStatementFailed) << sql;
    }
  }
  // The connection is still good after the errors.
  EXPECT_EQ(db->Query("SELECT count(*) AS n FROM rt").Field("n").ToLong(), 0);
}

TEST_P(Values, TheCatalogIsTheAccountDatabaseName) {
  auto db = Open();
  // The database name and the "Current Catalog" property must both equal the account database's
  // name; an unknown property gives an empty string instead of throwing, and Properties lists
  // "Current Catalog" first.
  EXPECT_EQ(db->DatabaseName(), "PQDATA_001_2026");
  EXPECT_EQ(db->Property("Current Catalog"), "PQDATA_001_2026");
  EXPECT_EQ(db->Property("No Such Property"), "");
  const auto all = db->Properties();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().first, "Current Catalog");
}

// Runs each Values test once for every engine the macro instantiates.
PQ_INSTANTIATE_FOR_ENGINES(Values);

}  // namespace
