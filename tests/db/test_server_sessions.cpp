// Sessions with a database server: a session the server ended is never reused, a
// transaction the server rolled back is not reported as committed, and a stopped server
// gives a clean connection failure until it is back.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "tests/support/account_test.h"
#include "tests/support/pg_server.h"

namespace {

using pqcom::Variant;
using pqdb::DbError;
using pqdb::TransactionIntent;

class ServerSessions : public pqtest::AccountTest {
 protected:
  int BackendPid(pqdb::Connection& db) {
    return db.Query("SELECT pg_backend_pid() AS pid").Field("pid").ToLong();
  }
};

TEST_P(ServerSessions, ASessionTheServerEndedIsDroppedNotReused) {
  int pid = 0;
  {
    auto user = Open();
    pid = BackendPid(*user);
    auto admin = Open();
    admin->Query("SELECT pg_terminate_backend(?) AS done", {Variant(std::int32_t{pid})});
    try {
      user->Query("SELECT 1 AS one");
      ADD_FAILURE() << "a statement ran on an ended session";
    } catch (const DbError& e) {
      EXPECT_EQ(e.kind(), DbError::Kind::Connection) << e.text();
      EXPECT_EQ(e.number(), pqdb::err::kConnectionFailed);
    }
  }
  for (int i = 0; i < 3; ++i) {
    auto next = Open();
    EXPECT_NE(BackendPid(*next), pid);
  }
}

TEST_P(ServerSessions, ACommitAfterAFailedStatementReportsTheRollBack) {
  auto db = Open();
  db->BeginTrans(TransactionIntent::Write);
  db->Execute("UPDATE VoucherHistory SET cNumber = '99' WHERE CardNumber = '88'");
  EXPECT_THROW(db->Execute("INSERT INTO VoucherHistory (CardNumber, cNumber) VALUES ('88', '1')"),
               DbError);
  EXPECT_THROW(db->CommitTrans(), DbError);
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(db->Query("SELECT cNumber FROM VoucherHistory WHERE CardNumber = '88'").Field("cNumber").ToText(),
            "41");
}

TEST_P(ServerSessions, AStoppedServerFailsCleanlyAndTheNextConnectionAfterRestartWorks) {
  auto& server = pqtest::PostgresServer::Instance();
  const std::string withPassword = connectString() + " password=s3cretPw0rd";
  Open()->Query("SELECT 1 AS one");  // leaves an idle session in the pool
  server.Stop();
  for (const std::string& cs : {connectString(), withPassword}) {
    try {
      pqdb::Connection::Open(cs)->Query("SELECT 1 AS one");
      ADD_FAILURE() << "connected to a stopped server";
    } catch (const DbError& e) {
      EXPECT_EQ(e.kind(), DbError::Kind::Connection) << e.text();
      EXPECT_EQ(e.number(), pqdb::err::kConnectionFailed);
      EXPECT_FALSE(e.text().empty());
      EXPECT_EQ(e.text().find("s3cretPw0rd"), std::string::npos) << e.text();
      EXPECT_EQ(e.text().find(cs), std::string::npos) << e.text();
    }
  }
  server.Start();
  auto db = pqdb::Connection::Open(withPassword);
  EXPECT_EQ(db->Query("SELECT count(*) AS n FROM VoucherNumber").Field("n").ToLong(), 12);
}

INSTANTIATE_TEST_SUITE_P(Server, ServerSessions, ::testing::Values(pqdb::Engine::PostgreSQL),
                         ::pqtest::EngineName);

}  // namespace
