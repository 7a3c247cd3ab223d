// Pooled sessions: a clean one is handed out again, one given back inside a transaction is
// rolled back and closed, so nothing of a transaction reaches the next user.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/db/connection.h"
#include "tests/support/account_test.h"

namespace {

using pqcom::Variant;
using pqdb::DbError;
using pqdb::TransactionIntent;

class Pool : public pqtest::AccountTest {
 protected:
  // A temporary table lives as long as its session: it shows whether a session was reused.
  static bool SessionHasMarker(pqdb::Connection& db) {
    try {
      db.Query("SELECT count(*) AS n FROM pool_marker");
      return true;
    } catch (const DbError&) {
      return false;
    }
  }
};

TEST_P(Pool, ACleanSessionIsReused) {
  Open()->Execute("CREATE TEMPORARY TABLE pool_marker (x INTEGER)");
  auto next = Open();
  EXPECT_FALSE(next->InTransaction());
  EXPECT_TRUE(SessionHasMarker(*next));
}

TEST_P(Pool, ASessionGivenBackInATransactionIsRolledBackAndClosed) {
  {
    auto user = Open();
    user->Execute("CREATE TEMPORARY TABLE pool_marker (x INTEGER)");
    user->BeginTrans(TransactionIntent::Write);
    user->Execute("INSERT INTO AccInformation (cSysID, cName, cValue) VALUES ('ZZ', 'left', '1')");
    EXPECT_TRUE(user->InTransaction());
  }  // given back without commit or roll back
  auto next = Open();
  EXPECT_FALSE(next->InTransaction());
  EXPECT_FALSE(SessionHasMarker(*next));
  EXPECT_EQ(next->Query("SELECT count(*) AS n FROM AccInformation WHERE cSysID = 'ZZ'").Field("n").ToLong(),
            0);
  next->BeginTrans();  // no transaction is left open on the session
  next->RollbackTrans();
}

TEST_P(Pool, TransactionCallsOutOfOrderAreRefused) {
  auto db = Open();
  EXPECT_THROW(db->CommitTrans(), DbError);
  EXPECT_THROW(db->RollbackTrans(), DbError);
  db->BeginTrans();
  EXPECT_THROW(db->BeginTrans(), DbError);
  db->CommitTrans();
  EXPECT_FALSE(db->InTransaction());
}

TEST_P(Pool, SessionsAreSharedAcrossThreadsSafely) {
  // Many short users at once, as several apartments of a host would be.
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  const std::string cs = connectString();
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        try {
          auto db = pqdb::Connection::Open(cs);
          db->BeginTrans(TransactionIntent::Read);
          db->Query("SELECT cValue FROM AccInformation WHERE cName = ?", {Variant("cID")});
          if (i % 3 == t % 3) continue;  // given back inside the transaction
          db->CommitTrans();
        } catch (...) {
          ++failures;
        }
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_FALSE(Open()->InTransaction());
}

TEST(PoolSqlite, AMissingAccountFileIsAConnectionFailureAndNotCreated) {
  const std::string path = "/nonexistent-folder/PQDATA_009_2026.db";
  try {
    pqdb::Connection::Open("sqlite3://db=" + path);
    ADD_FAILURE() << "opened a missing database";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbError::Kind::Connection);
    EXPECT_EQ(e.number(), pqdb::err::kConnectionFailed);
    EXPECT_NE(e.text().find("PQDATA_009_2026"), std::string::npos);
    EXPECT_EQ(e.text().find(path), std::string::npos);
  }
  EXPECT_THROW(pqdb::Connection::Open("mysql://db=x"), DbError);
}

PQ_INSTANTIATE_FOR_ENGINES(Pool);

}  // namespace
