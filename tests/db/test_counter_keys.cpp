// The database refuses a second counter row for one counter key, whichever of the four
// kinds of counter it is, and refuses it as a constraint the engine can tell apart.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "tests/support/account_test.h"

namespace {

using pqcom::Variant;
using pqdb::DbError;

class CounterKeys : public pqtest::AccountTest {
 protected:
  bool WithSample() const override { return false; }
  void Insert(pqdb::Connection& db, const Variant& card, const Variant& rd, const Variant& content,
              const Variant& seed) {
    db.Execute(
        "INSERT INTO VoucherHistory (CardNumber, iRdFlagSeed, cContent, cContentRule, cSeed, "
        "cNumber) VALUES (?, ?, ?, ?, ?, '1')",
        {card, rd, content, Variant("rule"), seed});
  }
};

const Variant kNull = Variant::Null();

TEST_P(CounterKeys, ASecondRowForOneKeyIsRefused) {
  struct Case {
    const char* what;
    Variant card1, rd1, content1, seed1;
    Variant card2, rd2, content2, seed2;
  };
  const Variant rd(std::int32_t{1});
  const Case cases[] = {
      {"bill type, no basis", Variant("PP"), kNull, kNull, kNull, Variant("pp"), kNull, kNull, kNull},
      {"bill type with basis", Variant("17"), kNull, Variant("dDate"), Variant("202601"),
       Variant("17"), kNull, Variant("DDATE"), Variant("202601")},
      {"receive/send, no basis", kNull, rd, kNull, kNull, kNull, rd, kNull, kNull},
      // A receive/send counter with basis is shared by bill types: the card number is no part
      // of its key.
      {"receive/send with basis", Variant("24"), rd, Variant("dDate"), Variant("2026"),
       Variant("32"), rd, Variant("ddate"), Variant("2026")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto db = Open();
    db->Execute("DELETE FROM VoucherHistory");
    Insert(*db, c.card1, c.rd1, c.content1, c.seed1);
    try {
      Insert(*db, c.card2, c.rd2, c.content2, c.seed2);
      ADD_FAILURE() << "a second counter row was stored";
    } catch (const DbError& e) {
      EXPECT_EQ(e.kind(), DbError::Kind::Constraint);
      EXPECT_TRUE(e.DuplicateKey());
      EXPECT_EQ(e.number(), pqdb::err::kConstraint);
    }
    EXPECT_EQ(db->Query("SELECT count(*) AS n FROM VoucherHistory").Field("n").ToLong(), 1);
  }
  // Another constraint's refusal is no duplicate key (the counter step takes only a
  // duplicate for a lost race).
  try {
    Open()->Execute("INSERT INTO Vouchernumber_lang (CardNumber, localid) VALUES (NULL, 'x')");
    ADD_FAILURE() << "a Null card number was stored";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbError::Kind::Constraint);
    EXPECT_FALSE(e.DuplicateKey());
  }
}

TEST_P(CounterKeys, DifferentKeysLiveSideBySide) {
  auto db = Open();
  const Variant rd1(std::int32_t{1}), rd2(std::int32_t{2});
  Insert(*db, Variant("17"), kNull, kNull, kNull);                            // bill, no basis
  Insert(*db, Variant("17"), kNull, Variant("dDate"), Variant("202601"));     // bill, basis
  Insert(*db, Variant("17"), kNull, Variant("dDate"), Variant("202602"));     // another value
  Insert(*db, Variant("17"), kNull, Variant("cCusCode"), Variant("202601"));  // another basis
  Insert(*db, Variant("01"), kNull, kNull, kNull);                            // another bill
  Insert(*db, kNull, rd1, kNull, kNull);                                      // receive type
  Insert(*db, kNull, rd2, kNull, kNull);                                      // send type
  Insert(*db, Variant("17"), rd1, Variant("dDate"), Variant("202601"));      // per type, basis
  EXPECT_EQ(db->Query("SELECT count(*) AS n FROM VoucherHistory").Field("n").ToLong(), 8);
  const auto ids = db->Query("SELECT AutoId FROM VoucherHistory ORDER BY AutoId");
  ASSERT_EQ(ids.RecordCount(), 8);
  EXPECT_EQ(ids.Field("AutoId").type(), pqcom::VarType::I4);
}

PQ_INSTANTIATE_FOR_ENGINES(CounterKeys);

}  // namespace
