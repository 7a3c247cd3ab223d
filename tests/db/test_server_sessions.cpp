// Sessions with a database server: a session the server ended is never reused, a
// transaction the server rolled back is not reported as committed, a stopped server
// gives a clean connection failure until it is back, statements a session keeps
// prepared behave as statements prepared anew, and the pool keeps a session for each
// thread of a steady load, closing the idle ones beyond its limits.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "platform/db/connection.h"
#include "platform/db/pool.h"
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
  // How many statements the session holds prepared on the server under the given text.
  static int PreparedAs(pqdb::Connection& db, const std::string& text) {
    return db.Query("SELECT count(*) AS n FROM pg_prepared_statements WHERE statement = ?",
                    {Variant(text)})
        .Field("n")
        .ToLong();
  }
  static int PreparedCount(pqdb::Connection& db) {
    return db.Query("SELECT count(*) AS n FROM pg_prepared_statements").Field("n").ToLong();
  }
  // The sessions the server has open on this test's database, once it has ended the ones
  // the pool closed (a server process ends a moment after its client left).
  static int SessionsOnServer(const std::string& database, int expected) {
    auto admin = pqdb::Connection::Open(pqtest::PostgresServer::Instance().ConnectString("postgres"));
    admin->CloseAfterUse();
    int n = -1;
    for (int i = 0; i < 200 && n != expected; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      n = admin->Query("SELECT count(*) AS n FROM pg_stat_activity WHERE datname = ?",
                       {Variant(database)})
              .Field("n")
              .ToLong();
    }
    return n;
  }
};

// The pool limits of a test, restored when it ends.
class PoolLimitsForTest {
 public:
  explicit PoolLimitsForTest(pqdb::detail::PoolLimits limits)
      : before_(pqdb::detail::SetPoolLimitsForTesting(limits)) {}
  ~PoolLimitsForTest() { pqdb::detail::SetPoolLimitsForTesting(before_); }

 private:
  pqdb::detail::PoolLimits before_;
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

// A session reads committed rows whatever isolation the server, the account's database or
// the connection's options make the default: the counter's single statements rely on
// waiting for a row's lock and then working on the number the other session wrote, where
// a repeatable read or serializable statement fails instead (a request failed for every
// step that met another on its key).
TEST_P(ServerSessions, SessionsReadCommittedWhateverTheDefault) {
  const std::string cs = connectString() + " options='-c default_transaction_isolation=serializable'";
  EXPECT_EQ(pqdb::Connection::Open(cs)->Query("SHOW transaction_isolation").Field(0).ToText(),
            "read committed");
  pqdb::Connection::ClosePooled(cs);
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

// One text run with values of other kinds, Null among them, and after a refused run: each
// run reads its own values, and the server prepared the text once per kind of binding.
TEST_P(ServerSessions, AKeptStatementRunsAgainWithItsNewValues) {
  auto db = Open();
  const char* read = "SELECT coalesce(?, 'none') AS v";
  for (const char* v : std::initializer_list<const char*>{"a", nullptr, "b", nullptr})
    EXPECT_EQ(db->Query(read, {v ? Variant(v) : Variant::Null()}).Field("v").ToText(),
              v ? v : "none");
  EXPECT_EQ(PreparedAs(*db, "SELECT coalesce($1, 'none') AS v"), 2);

  // Prepared inside a transaction that was rolled back: the server keeps it all the same.
  const char* count = "SELECT count(*) AS n FROM VoucherHistory WHERE CardNumber = ?";
  db->BeginTrans(TransactionIntent::Read);
  EXPECT_EQ(db->Query(count, {Variant("88")}).Field("n").ToLong(), 1);
  db->RollbackTrans();
  EXPECT_EQ(db->Query(count, {Variant("nothing")}).Field("n").ToLong(), 0);

  const char* add = "INSERT INTO VoucherHistory (CardNumber, cNumber) VALUES (?, ?)";
  db->Execute(add, {Variant("77"), Variant("1")});
  try {
    db->Execute(add, {Variant("88"), Variant("2")});
    ADD_FAILURE() << "a second row of one key was stored";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbError::Kind::Constraint) << e.text();
  }
  EXPECT_EQ(db->Execute(add, {Variant("66"), Variant("3")}), 1);
  // Failed runs inside transactions, again and again, leave nothing prepared behind.
  const int held = PreparedCount(*db);
  for (int i = 0; i < 5; ++i) {
    db->BeginTrans(TransactionIntent::Write);
    EXPECT_THROW(db->Execute(add, {Variant("66"), Variant("4")}), DbError);
    db->RollbackTrans();
  }
  EXPECT_LE(PreparedCount(*db), held);
  EXPECT_EQ(db->Query("SELECT cNumber FROM VoucherHistory WHERE CardNumber = ?", {Variant("66")})
                .Field("cNumber")
                .ToText(),
            "3");
}

// A table that changes shape under a kept statement: outside a transaction the statement
// is prepared again and reads the new shape; inside one the failure is reported and the
// next run, after the roll back, reads the new shape too.
TEST_P(ServerSessions, AKeptStatementFollowsATableThatChangedShape) {
  auto db = Open();
  auto other = Open();
  other->Execute("CREATE TABLE shape_test (id INTEGER, v INTEGER)");
  other->Execute("INSERT INTO shape_test VALUES (1, 10)");
  const char* read = "SELECT * FROM shape_test WHERE id = ?";
  EXPECT_EQ(db->Query(read, {Variant(std::int32_t{1})}).Field("v").ToLong(), 10);

  other->Execute("ALTER TABLE shape_test ALTER COLUMN v TYPE TEXT");
  EXPECT_EQ(db->Query(read, {Variant(std::int32_t{1})}).Field("v").ToText(), "10");

  other->Execute("ALTER TABLE shape_test ADD COLUMN w TEXT DEFAULT 'x'");
  db->BeginTrans(TransactionIntent::Read);
  try {
    db->Query(read, {Variant(std::int32_t{1})});
    ADD_FAILURE() << "a statement read a shape its transaction did not prepare";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbError::Kind::Statement) << e.text();
  }
  db->RollbackTrans();
  EXPECT_EQ(db->Query(read, {Variant(std::int32_t{1})}).Field("w").ToText(), "x");
}

// The statements a session keeps are bounded, belong to that session alone, and a
// session that ran a caller's SQL (closed after use) keeps none.
TEST_P(ServerSessions, KeptStatementsAreBoundedAndDieWithTheirSession) {
  int pid = 0;
  {
    auto db = Open();
    pid = BackendPid(*db);
    for (int i = 0; i < 200; ++i)
      db->Query("SELECT " + std::to_string(i) + " AS n FROM VoucherNumber WHERE CardNumber = ?",
                {Variant("x")});
    EXPECT_LE(PreparedCount(*db), 64);
    EXPECT_GT(PreparedCount(*db), 1);
  }
  {
    auto host = Open();
    EXPECT_EQ(BackendPid(*host), pid);
    host->CloseAfterUse();
    const int before = PreparedCount(*host);
    host->Query("SELECT count(*) AS n FROM VoucherHistory WHERE cNumber <> ?", {Variant("z")});
    EXPECT_EQ(PreparedCount(*host), before);
  }
  auto next = Open();
  EXPECT_NE(BackendPid(*next), pid);
  EXPECT_LE(PreparedCount(*next), 2);
}

// Threads that each hold a session at once, round after round, as a host's threads do
// under a steady load: the server sees one session per thread, opened once.
TEST_P(ServerSessions, ASteadyLoadOfThreadsOpensOneSessionPerThread) {
  constexpr int kThreads = 8, kRounds = 10;
  const std::string cs = connectString();
  const std::string database = Open()->DatabaseName();
  pqdb::Connection::ClosePooled(cs);
  std::barrier sync(kThreads);
  std::mutex mutex;
  std::set<int> pids;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int r = 0; r < kRounds; ++r) {
        std::unique_ptr<pqdb::Connection> db;
        try {
          db = pqdb::Connection::Open(cs);
          const int pid = BackendPid(*db);
          std::lock_guard<std::mutex> lock(mutex);
          pids.insert(pid);
        } catch (...) {
          ++failures;
        }
        sync.arrive_and_wait();  // every thread holds its session
        db.reset();
        sync.arrive_and_wait();  // every session is back
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(pids.size(), static_cast<size_t>(kThreads));
  EXPECT_EQ(SessionsOnServer(database, kThreads), kThreads);
}

// Idle sessions beyond the most the pool keeps are closed when given back, and those
// beyond the always kept ones once they idled longer than the idle time; sessions in use
// are never closed.
TEST_P(ServerSessions, IdleSessionsBeyondThePoolsLimitsAreClosed) {
  const std::string cs = connectString();
  const std::string database = Open()->DatabaseName();
  pqdb::Connection::ClosePooled(cs);
  {
    PoolLimitsForTest limits({2, 5, std::chrono::hours(1)});
    std::vector<std::unique_ptr<pqdb::Connection>> held;
    for (int i = 0; i < 8; ++i) held.push_back(Open());
    EXPECT_EQ(SessionsOnServer(database, 8), 8);
    held.clear();
    EXPECT_EQ(SessionsOnServer(database, 5), 5);
  }
  {
    // Every idle session has run out its time: taking one closes those beyond the two
    // always kept, and takes one of them.
    PoolLimitsForTest limits({2, 5, std::chrono::seconds(0)});
    auto user = Open();
    EXPECT_EQ(SessionsOnServer(database, 2), 2);
    EXPECT_EQ(user->Query("SELECT 1 AS one").Field("one").ToLong(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Server, ServerSessions, ::testing::Values(pqdb::Engine::PostgreSQL),
                         ::pqtest::EngineName);

}  // namespace
