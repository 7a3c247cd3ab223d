// A host that serves many users from one process while its database fails under them:
// threads that each keep a component per account (and load it again now and then), ask
// for codes of four keys in two accounts with and without transaction statements of the
// engine's own, and previews between them. While the fault lasts a request either gives a
// code or fails with 2007; no code is given twice; every code given is held by its
// counter, which is ahead of the codes given by at most the requests that failed; once the
// fault is healed every thread's components succeed again in the same process (asked one
// thread at a time, so that no lock wait of the load can fail them); and no session is
// left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/clsBillComponent.h"
#include "tests/engine/test_counter_support.h"
#include "tests/support/fresh_account.h"
#include "tests/support/pg_server.h"
#include "tests/support/process.h"

namespace {

using countertest::CounterRows;

constexpr int kThreads = 8;
// Keys enough that the threads keep making first rows of keys while a fault lasts.
constexpr int kKeys = 40;

struct Outcome {
  int account;
  int key;
  bool preview;
  bool withOutMTS;
  std::string code;
  std::int32_t error;
  bool healed = false;  // asked after the fault was healed
};

// The department value of a key, and so the code's prefix: K00 to K39.
std::string KeyText(int key) { return std::string("K") + char('0' + key / 10) + char('0' + key % 10); }

std::string DocumentOf(int key) {
  return "<单据编号><前缀 对象名称='cDept' 种子='" + KeyText(key) + "'/></单据编号>";
}

class RequestFaults : public ::testing::TestWithParam<pqdb::Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == pqdb::Engine::PostgreSQL && pqtest::PostgresServer::SkipRequested())
      GTEST_SKIP() << "PQ_SKIP_POSTGRES=1";
    for (const char* name : {"PQDATA_001_2026", "PQDATA_002_2025"}) {
      accounts_.push_back(std::make_unique<pqtest::FreshAccount>(GetParam(), false, name));
      auto db = accounts_.back()->Open();
      countertest::InsertRule(*db, "01");
      countertest::InsertKind(*db, "01", "cDept", 4);
      db->Execute(
          "UPDATE VoucherNumber SET Prefix1 = 'cDept', Prefix1Len = 3, Glide = 'cDept', "
          "GlideLen = 6 WHERE CardNumber = '01'");
    }
    for (auto& a : accounts_) connects_.push_back(a->connectString() + Suffix());
  }

  void TearDown() override {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
    for (const std::string& c : connects_) pqdb::Connection::ClosePooled(c);
    if (!disk_.empty()) umount2(disk_.c_str(), MNT_DETACH);
  }

  // What the load adds to each connection string: a short lock wait, so that a request
  // that cannot have a lock fails soon.
  std::string Suffix() const {
    return GetParam() == pqdb::Engine::SQLite ? " timeout=1" : " options='-c lock_timeout=500'";
  }

  // Starts the threads; each keeps a component per account and asks until stopped, then
  // (in Heal) asks once more with each of them, one thread after the other.
  void StartLoad() {
    for (int t = 0; t < kThreads; ++t) {
      threads_.emplace_back([this, t] {
        pqcom::ComPtr<clsBillComponent> components[2];
        bool loaded[2] = {false, false};
        auto ask = [&](int account, int r, bool healed) {
          auto& c = components[account];
          if (!c) c = pqcom::MakeObject<clsBillComponent>();
          // Loaded again on the object in use now and then, and after a load that failed.
          if (!loaded[account] || r % 10 == t) {
            std::string card = "01";
            loaded[account] = c->InitBill(connects_[account], card);
            c->GetLastErrorA();
            EXPECT_TRUE(loaded[account] || !healed);
            if (!loaded[account]) return;
          }
          Outcome o{account, (t + r / 2) % kKeys, r % 5 == 4, r % 2 == 1, {}, 0, healed};
          const std::string xml = DocumentOf(o.key);
          o.code = o.withOutMTS ? c->GetNumberWithOutMTS(xml, !o.preview)
                                : c->GetNumber(xml, !o.preview);
          o.error = c->GetLastErrorA();
          std::lock_guard<std::mutex> lock(mutex_);
          outcomes_[t].push_back(o);
        };
        int r = 0;
        for (; !stop_; ++r) ask((t + r) % 2, r, false);
        std::lock_guard<std::mutex> one(healedTurn_);
        for (int i = 0; i < 10; ++i, ++r) ask((t + r) % 2, r, true);
      });
    }
  }

  // Waits until every thread has recorded `more` outcomes beyond those it had; false after
  // a minute and a half.
  bool WaitForRequests(std::size_t more) {
    std::vector<std::size_t> start(kThreads);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (int t = 0; t < kThreads; ++t) start[t] = outcomes_[t].size();
    }
    for (int i = 0; i < 9000; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        bool all = true;
        for (int t = 0; t < kThreads; ++t) all = all && outcomes_[t].size() >= start[t] + more;
        if (all) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The saving requests of the account that failed so far.
  std::size_t FailedSaves(int account) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (int t = 0; t < kThreads; ++t)
      for (const Outcome& o : outcomes_[t])
        n += o.account == account && !o.preview && o.code.empty() ? 1 : 0;
    return n;
  }

  // Stops the load, once the fault is healed, and checks every outcome against the
  // counters; the number of saving requests that failed.
  int StopAndCheck() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    std::map<std::pair<int, int>, std::set<long>> issued;  // (account, key) -> serials
    std::map<std::pair<int, int>, long> failed;
    int failedSaves = 0;
    for (int t = 0; t < kThreads; ++t) {
      for (std::size_t i = 0; i < outcomes_[t].size(); ++i) {
        const Outcome& o = outcomes_[t][i];
        const auto key = std::make_pair(o.account, o.key);
        if (o.code.empty()) {
          EXPECT_EQ(o.error, billerr::kNoSerial) << "account " << o.account << " key " << o.key;
          EXPECT_FALSE(o.healed) << "a request failed after the fault was healed: account "
                                 << o.account << " key " << o.key << (o.preview ? " preview" : "")
                                 << (o.withOutMTS ? " without transaction" : "");
          if (!o.preview) {
            ++failed[key];
            ++failedSaves;
          }
          continue;
        }
        EXPECT_EQ(o.error, 0) << o.code;
        EXPECT_EQ(o.code.substr(0, 3), KeyText(o.key)) << o.code;
        EXPECT_EQ(o.code.size(), 9u) << o.code;
        if (!o.preview) {
          EXPECT_TRUE(issued[key].insert(std::stol(o.code.substr(3))).second)
              << "issued twice in account " << o.account << ": " << o.code;
        }
      }
    }
    for (int a = 0; a < 2; ++a) {
      for (const countertest::CounterRow& row : CounterRows(*pqdb::Connection::Open(connects_[a]))) {
        const auto key = std::make_pair(a, std::stoi(row.cSeed.substr(1)));
        const std::set<long>& serials = issued[key];
        const long stored = std::stol(row.cNumber);
        SCOPED_TRACE("account " + std::to_string(a) + " " + row.cSeed);
        if (!serials.empty()) {
          EXPECT_LE(*serials.rbegin(), stored) << "a code the counter does not hold";
        }
        // Ahead of the codes given by at most the saving requests that failed: a commit
        // the database made but could not confirm spends its number.
        EXPECT_GE(stored, static_cast<long>(serials.size()));
        EXPECT_LE(stored, static_cast<long>(serials.size()) + failed[key]);
      }
    }
    return failedSaves;
  }

  // The sessions of the process still open on the account databases once the pool has
  // closed its idle ones: none, when every request gave its sessions back.
  int LeftOpen() {
    for (const std::string& c : connects_) pqdb::Connection::ClosePooled(c);
    for (auto& a : accounts_) pqdb::Connection::ClosePooled(a->connectString());
    int open = 0;
    if (GetParam() == pqdb::Engine::PostgreSQL) {
      auto db = accounts_[0]->Open();
      db->CloseAfterUse();
      open = static_cast<int>(
          db->Query("SELECT count(*) FROM pg_stat_activity WHERE datname LIKE 'PQDATA_%' AND "
                    "pid <> pg_backend_pid() AND backend_type = 'client backend'")
              .Field(std::size_t{0})
              .ToLong());
    } else {
      for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(fd.path(), ec);
        if (ec) continue;
        for (const std::string& folder : {accounts_[0]->folder(), accounts_[1]->folder(), disk_})
          if (!folder.empty() && target.string().rfind(folder + "/", 0) == 0) ++open;
      }
    }
    return open;
  }

  std::vector<std::unique_ptr<pqtest::FreshAccount>> accounts_;
  std::vector<std::string> connects_;
  std::string disk_;  // a file system of the test's own, mounted there
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::vector<Outcome> outcomes_[kThreads];
  std::mutex healedTurn_;
};


// Every session of the process on the account databases is ended by the server, again and
// again, while the threads ask.
class LoadWhileServerFails : public RequestFaults {};

TEST_P(LoadWhileServerFails, SessionsEndedByTheServer) {
  StartLoad();
  ASSERT_TRUE(WaitForRequests(5));
  for (int round = 0; round < 8; ++round) {
    {
      auto admin = pqdb::Connection::Open(accounts_[0]->connectString());
      admin->CloseAfterUse();
      admin->Query(
          "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname LIKE "
          "'PQDATA_%' AND pid <> pg_backend_pid() AND backend_type = 'client backend'");
    }
    ASSERT_TRUE(WaitForRequests(2));
  }
  EXPECT_GT(StopAndCheck(), 0) << "no request met an ended session";
  EXPECT_EQ(LeftOpen(), 0);
}

// The server stops under the load and starts again.
TEST_P(LoadWhileServerFails, ServerRestarted) {
  StartLoad();
  ASSERT_TRUE(WaitForRequests(5));
  pqtest::PostgresServer& server = pqtest::PostgresServer::Instance();
  server.Stop();
  for (int i = 0; i < 9000 && FailedSaves(0) + FailedSaves(1) < kThreads; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  server.Start();
  EXPECT_GE(StopAndCheck(), kThreads) << "too few requests met the stopped server";
  EXPECT_EQ(LeftOpen(), 0);
}

// Another process holds the write lock of the first account's file (and lets go of it);
// previews and the other account go on meanwhile.
class LoadWhileSqliteFileFails : public RequestFaults {};

TEST_P(LoadWhileSqliteFileFails, LockedByAnotherProcess) {
  StartLoad();
  ASSERT_TRUE(WaitForRequests(5));
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  const std::string file = accounts_[0]->folder() + "/PQDATA_001_2026.db";
  const int pid = pqtest::StartProgram({"sqlite3", file}, pipeFds[0]);
  close(pipeFds[0]);
  ASSERT_GT(pid, 0);
  // It waits for the lock as long as it must, then holds it.
  const std::string hold = ".timeout 60000\nBEGIN IMMEDIATE;\n";
  ASSERT_EQ(write(pipeFds[1], hold.data(), hold.size()), static_cast<ssize_t>(hold.size()));
  for (int i = 0; i < 9000 && FailedSaves(0) < kThreads; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(WaitForRequests(2));
  const std::string release = "COMMIT;\n";
  ASSERT_EQ(write(pipeFds[1], release.data(), release.size()), static_cast<ssize_t>(release.size()));
  close(pipeFds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GE(StopAndCheck(), kThreads) << "too few requests met the held lock";
  EXPECT_EQ(LeftOpen(), 0);
}

// The disk that holds the first account fills up under the load, and is given room again.
TEST_P(LoadWhileSqliteFileFails, DiskFull) {
  disk_ = pqtest::MakeTempDir("disk");
  if (mount("pqtest", disk_.c_str(), "tmpfs", 0, "size=8m") != 0)
    GTEST_SKIP() << "no file system of its own can be mounted here";
  pqdb::Connection::ClosePooled(accounts_[0]->connectString());
  for (const char* file : {"/PQDATA_001_2026.db", "/PQSYSTEM.db"})
    std::filesystem::copy_file(accounts_[0]->folder() + file, disk_ + file);
  connects_[0] = "sqlite3://db=" + disk_ + "/PQDATA_001_2026.db" + Suffix();
  StartLoad();
  ASSERT_TRUE(WaitForRequests(5));
  // Filled, the log emptied into the database (so that the next commit needs room for a
  // log of its own), and filled again.
  const std::string filler = disk_ + "/filler";
  std::ofstream out(filler, std::ios::binary);
  auto fill = [&] {
    const std::string block(4096, 'x');
    while (out.write(block.data(), block.size()) && out.flush()) {
    }
    out.clear();
  };
  fill();
  try {
    pqdb::Connection::Open(connects_[0])->Query("PRAGMA wal_checkpoint(TRUNCATE)");
  } catch (const pqdb::DbError&) {
  }
  fill();
  out.close();
  for (int i = 0; i < 9000 && FailedSaves(0) < kThreads; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::filesystem::remove(filler);
  EXPECT_GE(StopAndCheck(), kThreads) << "too few requests met the full disk";
  EXPECT_EQ(LeftOpen(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoadWhileServerFails, ::testing::Values(pqdb::Engine::PostgreSQL),
                         pqtest::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, LoadWhileSqliteFileFails, ::testing::Values(pqdb::Engine::SQLite),
                         pqtest::EngineName);

}  // namespace

namespace {

#ifdef PQ_TEST_HOOKS
std::atomic<bool> stepBegun{false};
void NoteStepBegun(CounterHookPoint point) {
  if (point == CounterHookPoint::BeforeRead) stepBegun = true;
}

class RequestCancelled : public countertest::BareAccountTest {};

// The host cancels (pthread_cancel) a thread whose request waits for a lock another
// session holds. The request runs to its end all the same, and the thread ends at its next
// cancellation point after it: the process goes on, the counter holds what the request
// gave, and the next request of another thread follows on.
TEST_P(RequestCancelled, ARequestRunsToItsEndAndTheThreadEndsAfterIt) {
  auto db = Open();
  countertest::InsertRule(*db, "01");
  countertest::InsertKind(*db, "01", "cDept", 4);
  db->Execute("UPDATE VoucherNumber SET Prefix1 = 'cDept', Prefix1Len = 2, GlideLen = 6 "
              "WHERE CardNumber = '01'");
  const std::string xml = DocumentOf(1);
  const CounterStepHook before = SetCounterStepHookForTesting(&NoteStepBegun);
  for (const bool lateBound : {false, true}) {
    SCOPED_TRACE(lateBound ? "late-bound GetNumberWithOutMTS" : "GetNumber");
    auto holder = pqdb::Connection::Open(connectString());
    holder->BeginTrans(pqdb::TransactionIntent::Write);
    holder->Execute(engine() == pqdb::Engine::SQLite ? "UPDATE VoucherNumber SET iSize = iSize"
                                                     : "LOCK TABLE VoucherHistory IN EXCLUSIVE MODE");
    stepBegun = false;
    std::string code = "none";
    std::int32_t error = -1;
    std::thread t([&] {
      auto c = pqcom::MakeObject<clsBillComponent>();
      std::string card = "01";
      c->InitBill(connectString(), card);
      if (lateBound) {
        code = pqcom::CallMethod(c.get(), "GetNumberWithOutMTS", {pqcom::Variant(xml)}).ToText();
      } else {
        code = c->GetNumber(xml);
      }
      error = c->GetLastErrorA();
      pthread_testcancel();
      code = "not cancelled";
    });
    while (!stepBegun) std::this_thread::yield();
    pthread_cancel(t.native_handle());
    holder->CommitTrans();
    t.join();
    EXPECT_NE(code, "not cancelled") << "the thread went on after its call";
    if (code.empty()) {
      EXPECT_EQ(error, billerr::kNoSerial);
    } else {
      EXPECT_EQ(error, 0);
    }
    auto c = pqcom::MakeObject<clsBillComponent>();
    std::string card = "01";
    ASSERT_TRUE(c->InitBill(connectString(), card));
    const std::string next = c->GetNumber(xml);
    const std::string stored = CounterRows(*Open()).at(0).cNumber;
    EXPECT_EQ(next.substr(next.size() - 6), std::string(6 - stored.size(), '0') + stored);
    if (!code.empty()) {
      EXPECT_LT(code, next);
    }
  }
  SetCounterStepHookForTesting(before);
}

PQ_INSTANTIATE_FOR_ENGINES(RequestCancelled);
#endif

}  // namespace
