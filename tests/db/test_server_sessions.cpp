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

// The server's default lock time-out of 10 s gives way only to a real lock_timeout
// setting among the session's options, not to any text holding those letters.
TEST_P(ServerSessions, OnlyARealLockTimeoutSettingReplacesTheDefault) {
  struct Case {
    const char* added;
    const char* shown;
  };
  const Case cases[] = {
      {" options='-c lock_timeout=300'", "300ms"},
      {" options='-clock_timeout=2s'", "2s"},
      {" options='--lock-timeout=0 -c statement_timeout=0'", "0"},
      {" application_name=lock_timeout", "10s"},
      {" options='-c statement_timeout=5000' application_name=no_lock_timeout_here", "10s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.added);
    const std::string cs = connectString() + c.added;
    EXPECT_EQ(pqdb::Connection::Open(cs)->Query("SHOW lock_timeout").Field(0).ToText(), c.shown);
    pqdb::Connection::ClosePooled(cs);
  }
}

// A session that ran SQL the program did not write is closed after use: whatever the SQL
// left in it (settings, read-only mode, temporary tables) never reaches a later user.
TEST_P(ServerSessions, ASessionClosedAfterUseLeavesNothingForTheNext) {
  int pid = 0;
  {
    auto host = Open();
    pid = BackendPid(*host);
    host->CloseAfterUse();
    host->Execute("SET lock_timeout = '1ms'");
    host->Query("SELECT set_config('search_path', 'pqsystem', false)");
    host->Execute("CREATE TEMPORARY TABLE left_behind (x INTEGER)");
    host->Execute("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
  }
  for (int i = 0; i < 3; ++i) {
    auto next = Open();
    EXPECT_NE(BackendPid(*next), pid);
    EXPECT_EQ(next->Query("SHOW lock_timeout").Field(0).ToText(), "10s");
    EXPECT_EQ(next->Query("SHOW transaction_read_only").Field(0).ToText(), "off");
    EXPECT_EQ(next->Query("SELECT count(*) FROM pg_tables WHERE tablename = 'left_behind'")
                  .Field(0)
                  .ToLong(),
              0);
    next->Execute("UPDATE VoucherHistory SET cNumber = cNumber");
  }
}

INSTANTIATE_TEST_SUITE_P(Server, ServerSessions, ::testing::Values(pqdb::Engine::PostgreSQL),
                         ::pqtest::EngineName);

}  // namespace
