// The writers' turn: one thread of the process writes at a time, none waits for itself or
// past its deadline, and the writers' session is kept between them, clean.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/sqlite_connection.h"
#include "platform/db/writer_turn.h"
#include "tests/support/account_test.h"

namespace {

using pqcom::Variant;
using pqdb::DbError;
using pqdb::TransactionIntent;
using pqdb::detail::WriterTurn;
using Clock = std::chrono::steady_clock;

Clock::time_point In(std::chrono::milliseconds ms) { return Clock::now() + ms; }

TEST(WriterTurn, OneHolderAtATimeAndEveryoneGetsATurn) {
  WriterTurn turn;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  long counted = 0;  // written only by the holder
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  // More threads than wait awake, so that some sleep and are woken.
  for (int t = 0; t < 2 * WriterTurn::kMostAwake + 2; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (!turn.Take(In(std::chrono::seconds(30)))) {
          ++refused;
          continue;
        }
        if (inside.fetch_add(1) != 0) overlapped = true;
        ++counted;
        if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::microseconds(600));
        inside.fetch_sub(1);
        turn.Give();
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_FALSE(overlapped.load());
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(counted, 2000L * static_cast<long>(threads.size()));
}

TEST(WriterTurn, TheHolderAskingAgainAndAWaitPastItsDeadlineGetNothing) {
  WriterTurn turn;
  ASSERT_TRUE(turn.Take(In(std::chrono::seconds(30))));
  // Its own turn: refused at once rather than after the deadline.
  const Clock::time_point before = Clock::now();
  EXPECT_FALSE(turn.Take(In(std::chrono::seconds(30))));
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(5));

  bool other = true;
  std::thread([&] { other = turn.Take(In(std::chrono::milliseconds(50))); }).join();
  EXPECT_FALSE(other);  // still held: the refused asks took nothing from the holder
  turn.Give();

  std::thread([&] {
    other = turn.Take(In(std::chrono::milliseconds(50)));
    if (other) turn.Give();
  }).join();
  EXPECT_TRUE(other);
  EXPECT_TRUE(turn.Take(In(std::chrono::milliseconds(50))));  // nothing left behind
  turn.Give();
}

class WriterSession : public pqtest::AccountTest {
 protected:
  static bool HasMarker(pqdb::Connection& db) {
    try {
      db.Query("SELECT count(*) AS n FROM writer_marker");
      return true;
    } catch (const DbError&) {
      return false;
    }
  }
  long Rows() {
    return Open()
        ->Query("SELECT count(*) AS n FROM AccInformation WHERE cSysID = 'ZZ'")
        .Field("n")
        .ToLong();
  }
};

TEST_P(WriterSession, IsKeptCleanBetweenWritersAndNeverWaitsForItself) {
  const std::string cs = connectString();
  {
    auto writer = pqdb::Connection::OpenForWriting(cs);
    writer->Execute("CREATE TEMPORARY TABLE writer_marker (x INTEGER)");
    writer->BeginTrans(TransactionIntent::Write);
    writer->Execute("INSERT INTO AccInformation (cSysID, cName, cValue) VALUES ('ZZ', 'a', '1')");
    writer->CommitTrans();
    if (engine() == pqdb::Engine::SQLite) {
      // The thread holds the turn: a second writer of its own would wait for ever.
      try {
        pqdb::Connection::OpenForWriting(cs);
        ADD_FAILURE() << "a second writer's connection in the thread that writes";
      } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::LockTimeout);
      }
    } else {
      EXPECT_NO_THROW(pqdb::Connection::OpenForWriting(cs));  // rows, not the database, lock
    }
  }
  {
    // Another thread writes next, on the same session where the engine keeps one.
    bool marker = false;
    std::thread([&] {
      auto next = pqdb::Connection::OpenForWriting(cs);
      marker = HasMarker(*next);
      next->BeginTrans(TransactionIntent::Write);
      next->Execute("INSERT INTO AccInformation (cSysID, cName, cValue) VALUES ('ZZ', 'b', '1')");
    }).join();  // given back inside its transaction
    if (engine() == pqdb::Engine::SQLite) {
      EXPECT_TRUE(marker);
    }
  }
  // The transaction left open was rolled back and its session closed; the turn went on.
  EXPECT_EQ(Rows(), 1);
  auto after = pqdb::Connection::OpenForWriting(cs);
  EXPECT_FALSE(after->InTransaction());
  EXPECT_FALSE(HasMarker(*after));
  after->BeginTrans(TransactionIntent::Write);
  after->Execute("INSERT INTO AccInformation (cSysID, cName, cValue) VALUES ('ZZ', 'c', '1')");
  after->CommitTrans();
  EXPECT_EQ(Rows(), 2);
}

TEST_P(WriterSession, AChildOfForkUsesNoSessionOrTurnOfItsParent) {
  const std::string cs = connectString();
  Open()->Execute("CREATE TEMPORARY TABLE writer_marker (x INTEGER)");  // pooled, marked
  std::atomic<bool> held{false};
  std::atomic<bool> release{false};
  std::thread holder([&] {
    auto writer = pqdb::Connection::OpenForWriting(cs);
    held = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const pid_t child = fork();
  if (child == 0) {
    int rc = 0;
    try {
      if (HasMarker(*pqdb::Connection::Open(cs))) rc = 1;  // the parent's session
      // The parent's turn is held by a thread the child does not have.
      auto writer = pqdb::Connection::OpenForWriting(cs);
      writer->BeginTrans(TransactionIntent::Write);
      writer->Execute("INSERT INTO AccInformation (cSysID, cName, cValue) VALUES ('ZZ', 'child', '1')");
      writer->CommitTrans();
    } catch (...) {
      rc = 2;
    }
    _exit(rc);
  }
  int status = 0;
  waitpid(child, &status, 0);
  release = true;
  holder.join();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Rows(), 1);
  auto db = Open();  // the parent's session, left to it and still working
  EXPECT_TRUE(HasMarker(*db));
}

PQ_INSTANTIATE_FOR_ENGINES(WriterSession);

// The connection string's lock time-out bounds the wait for the turn as well.
class WriterTimeout : public pqtest::SqliteAccountTest {};

TEST_F(WriterTimeout, AWriterWaitsForTheTurnAsLongAsTheConnectionStringSays) {
  const std::string cs = connectString() + " timeout=1";
  auto holder = pqdb::Connection::OpenForWriting(cs);
  Clock::duration waited{};
  bool timedOut = false;
  std::thread([&] {
    const Clock::time_point start = Clock::now();
    try {
      pqdb::Connection::OpenForWriting(cs);
    } catch (const DbError& e) {
      timedOut = e.kind() == DbError::Kind::LockTimeout;
    }
    waited = Clock::now() - start;
  }).join();
  EXPECT_TRUE(timedOut);
  EXPECT_GE(waited, std::chrono::seconds(1));
  EXPECT_LT(waited, std::chrono::seconds(10));  // not the default of 10 s
}

// The wait is the "timeout" setting in seconds, read as a stream reads an int (as SOCI
// reads it for SQLite's own wait), whatever settings stand around it.
TEST(WriterTurn, TheWaitIsTheTimeoutSettingAsAStreamReadsIt) {
  using std::chrono::seconds;
  const struct {
    const char* params;
    std::chrono::milliseconds wait;
  } cases[] = {
      {"db=/a/PQDATA_001_2024.db", seconds(10)},  // none: the default
      {"db=/a/PQDATA_001_2024.db timeout=3", seconds(3)},
      {"timeout=4 db=/a/PQDATA_001_2024.db", seconds(4)},
      {"db='/a b/it\\'s.db' timeout='5'", seconds(5)},  // after a quoted, escaped value
      {"db=x dbtimeout=7", seconds(10)},                  // another setting's name
      {"db=x timeout=' 6'", seconds(6)},
      {"db=x timeout=+2", seconds(2)},
      {"db=x timeout=8s", seconds(8)},
      {"db=x timeout=abc", seconds(0)},
      {"db=x timeout=-2", seconds(0)},
      {"db=x timeout=99999999999", seconds(INT_MAX / 1000)},
      {"db=x timeout=2147484", seconds(INT_MAX / 1000)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pqdb::detail::SqliteLockWait(c.params), c.wait) << c.params;
}

}  // namespace
