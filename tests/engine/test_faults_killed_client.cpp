// Host processes killed with SIGKILL in the middle of saving requests. While a killed
// host held a counter's lock, the other hosts wait for it and go on once the database has
// noticed the death: every code they get is distinct and no serial goes missing. And a
// SQLite writer killed at any moment leaves a sound database whose counters continue.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/clsBillComponent.h"
#include "tests/engine/test_counter_support.h"
#include "tests/support/process.h"

extern char** environ;

namespace {

using countertest::CounterRow;
using countertest::CounterRows;
using pqcom::Variant;
using std::chrono::milliseconds;

constexpr int kSerialLen = 4;

// A host process (concurrency_client) writing one code per line, "-" for a request
// without code, into a file. Killed and reaped when it goes out of scope.
class Host {
 public:
  Host(const std::string& outPath, const std::vector<std::string>& args,
       const std::string& extraEnv = {})
      : out_(outPath) {
    std::vector<std::string> argv{PQ_CONCURRENCY_CLIENT};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env;
    if (!extraEnv.empty()) env.push_back(extraEnv);
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Host() {
    Kill();
    Wait();
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  bool started() const { return pid_ > 0; }
  void Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  // The exit status; -1 when the process was killed.
  int Wait() {
    int status = 0;
    while (pid_ > 0 && waitpid(pid_, &status, 0) < 0) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The complete lines written so far.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(out_);
    for (std::string line; std::getline(in, line);)
      if (!in.eof()) lines.push_back(line);
    return lines;
  }

 private:
  std::string out_;
  pid_t pid_ = -1;
};

// Serials per key: the code less its last kSerialLen characters is the key's part.
std::map<std::string, std::vector<int>> SerialsByKey(const std::vector<std::string>& codes) {
  std::map<std::string, std::vector<int>> out;
  for (const std::string& code : codes) {
    if (code.size() <= static_cast<std::size_t>(kSerialLen)) {
      ADD_FAILURE() << "not a code: " << code;
      continue;
    }
    out[code.substr(0, code.size() - kSerialLen)].push_back(
        std::stoi(code.substr(code.size() - kSerialLen)));
  }
  return out;
}

// Bill type 01 numbers by the department value (a kind that passes the value through),
// four characters of it and a serial of four: the hosts' codes are "D1" or "K000" and
// the like followed by the serial. With a serial basis the value keys the counter.
class FaultHostsTest : public countertest::BareAccountTest {
 protected:
  void SetUp() override {
    countertest::BareAccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto db = Open();
    countertest::InsertRule(*db, "01");
    countertest::InsertKind(*db, "01", "cDept", 4);
    dir_ = pqtest::MakeTempDir("pqtest-faults-");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    pqtest::RemoveTree(dir_);
    countertest::BareAccountTest::TearDown();
  }

  void UseBasis(bool basis) {
    Open()->Execute(
        "UPDATE VoucherNumber SET Prefix1 = 'cDept', Prefix1Len = 4, GlideLen = ?, Glide = ? "
        "WHERE CardNumber = '01'",
        {Variant(kSerialLen), Variant(basis ? "cDept" : "")});
  }

  // cNumber of every counter row by its key ("D1" for the row without basis).
  std::map<std::string, std::string> Counters() {
    std::map<std::string, std::string> out;
    for (const CounterRow& row : CounterRows(*Open()))
      out[row.cSeed == "<null>" ? "D1" : row.cSeed] = row.cNumber;
    return out;
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

// ---- a host killed while it holds the lock --------------------------------------------

class FaultKilledHost : public FaultHostsTest {
 protected:
  // Sessions of the account database that wait for a lock (PostgreSQL only).
  int WaitingSessions() {
    return Open()
        ->Query("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                "AND wait_event_type = 'Lock'")
        .Field(0)
        .ToLong();
  }

  std::string Reached(int waiter) const { return Path("reached" + std::to_string(waiter)); }

  // The killed host's request paused after its write, before its commit; kWaiters hosts
  // then ask for kRequests codes each, half through GetNumber, half through
  // GetNumberWithOutMTS, for the key the killed host was writing.
  void Run(bool basis, const std::string& keyEvery, int issuedBefore) {
    static constexpr int kWaiters = 4;
    static constexpr int kRequests = 25;
    const std::string marker = Path("paused");
    Host killed(Path("killed"), {connectString(), "01", "1", "mts", keyEvery},
                "PQ_TEST_COUNTER_PAUSE=" + marker);
    ASSERT_TRUE(killed.started());
    for (int i = 0; i < 6000 && !std::filesystem::exists(marker); ++i)
      std::this_thread::sleep_for(milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(marker)) << "the host never reached its commit";

    std::vector<std::unique_ptr<Host>> waiters;
    for (int w = 0; w < kWaiters; ++w)
      waiters.push_back(std::make_unique<Host>(
          Path("waiter" + std::to_string(w)),
          std::vector<std::string>{connectString(), "01", std::to_string(kRequests),
                                   w % 2 == 0 ? "mts" : "nomts", basis ? "1000" : "0"},
          "PQ_TEST_REACHED=" + Reached(w)));

    // Hold the lock until every waiter has reached it (its first saving step has begun)
    // and, where the server shows waiting sessions, until every waiter waits for it.
    for (int w = 0; w < kWaiters; ++w) {
      for (int i = 0; i < 3000 && !std::filesystem::exists(Reached(w)); ++i)
        std::this_thread::sleep_for(milliseconds(10));
      ASSERT_TRUE(std::filesystem::exists(Reached(w))) << "waiter " << w << " never reached the lock";
    }
    if (engine() == pqdb::Engine::PostgreSQL) {
      for (int i = 0; i < 3000 && WaitingSessions() < kWaiters; ++i)
        std::this_thread::sleep_for(milliseconds(10));
      EXPECT_EQ(WaitingSessions(), kWaiters);
    }
    for (int w = 0; w < kWaiters; ++w)
      EXPECT_TRUE(waiters[w]->Lines().empty()) << "waiter " << w << " got past the lock";

    killed.Kill();
    EXPECT_EQ(killed.Wait(), -1);
    EXPECT_TRUE(killed.Lines().empty());

    std::vector<std::string> codes;
    for (int w = 0; w < kWaiters; ++w) {
      EXPECT_EQ(waiters[w]->Wait(), 0) << "waiter " << w << " had a request without code";
      for (const std::string& code : waiters[w]->Lines()) codes.push_back(code);
    }
    ASSERT_EQ(codes.size(), static_cast<std::size_t>(kWaiters * kRequests));
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size())
        << "a code issued twice";

    // The killed request left nothing: the waiters' serials follow the ones issued
    // before it without a gap, and the counter holds the last of them.
    const std::string key = basis ? "K000" : "D1";
    auto serials = SerialsByKey(codes);
    ASSERT_EQ(serials.size(), 1u);
    std::vector<int>& got = serials[key];
    std::sort(got.begin(), got.end());
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], issuedBefore + static_cast<int>(i) + 1) << "a serial went missing";
    EXPECT_EQ(Counters(), (std::map<std::string, std::string>{
                              {key, std::to_string(issuedBefore + kWaiters * kRequests)}}));
  }
};

// The killed host had advanced an existing counter row.
TEST_P(FaultKilledHost, WaitersGoOnAfterTheHostHoldingTheRowDies) {
  UseBasis(false);
  auto component = pqcom::MakeObject<clsBillComponent>();
  std::string card = "01";
  ASSERT_TRUE(component->InitBill(connectString(), card));
  const std::string xml = "<单据编号><前缀 对象名称='cDept' 种子='D1'/></单据编号>";
  for (const char* expected : {"D10001", "D10002"}) ASSERT_EQ(component->GetNumber(xml), expected);
  Run(false, "0", 2);
}

// The killed host had made the row of a new key.
TEST_P(FaultKilledHost, WaitersGoOnAfterTheHostMakingANewKeyDies) {
  UseBasis(true);
  Run(true, "1", 0);
}

PQ_INSTANTIATE_FOR_ENGINES(FaultKilledHost);

// ---- SQLite: a writer killed at any moment --------------------------------------------

class FaultSqliteWriterKilled : public FaultHostsTest {
 protected:
  std::string IntegrityCheck() {
    return Open()->Query("PRAGMA integrity_check").Field(0).ToTextOr();
  }
};

// A host making codes as fast as it can, a new key every fifth request, is killed at a
// random moment, several times over, with and without transactions of the engine's own.
// Each time the database passes its integrity check, every code the host received is
// counted (the counter may also hold the one request the host died before receiving),
// and a request of another host continues the counter.
TEST_P(FaultSqliteWriterKilled, DatabaseStaysSoundAndCountersContinue) {
  UseBasis(true);
  auto component = pqcom::MakeObject<clsBillComponent>();
  std::string card = "01";
  ASSERT_TRUE(component->InitBill(connectString(), card));

  std::mt19937 rng(20260101);
  std::map<std::string, int> received;  // key -> highest serial any host received
  std::set<std::string> codes;
  auto receive = [&](const std::string& code) {
    EXPECT_TRUE(codes.insert(code).second) << "issued twice: " << code;
    for (const auto& [key, serials] : SerialsByKey({code}))
      received[key] = std::max(received[key], serials.front());
  };

  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::string> lines;
    {
      Host writer(Path("round" + std::to_string(round)),
                  {connectString(), "01", "1000000", round % 2 == 0 ? "mts" : "nomts", "5"});
      ASSERT_TRUE(writer.started());
      for (int i = 0; i < 3000 && writer.Lines().size() < 3; ++i)
        std::this_thread::sleep_for(milliseconds(10));
      std::this_thread::sleep_for(milliseconds(rng() % 200));
      writer.Kill();
      EXPECT_EQ(writer.Wait(), -1);
      lines = writer.Lines();
    }
    ASSERT_GE(lines.size(), 3u);
    for (const std::string& code : lines) receive(code);
    EXPECT_EQ(IntegrityCheck(), "ok");

    // Every counter holds the highest serial received for its key, except at most one,
    // which holds one more: the request in flight when the writer died.
    int ahead = 0;
    for (const auto& [key, number] : Counters()) {
      SCOPED_TRACE(key);
      const int counter = std::stoi(number);
      EXPECT_GE(counter, received[key]) << "a code was issued that the counter does not hold";
      EXPECT_LE(counter, received[key] + 1);
      if (counter > received[key]) ++ahead;
    }
    EXPECT_LE(ahead, 1);
    // The serial the dead host never received is spent: later rounds measure from it
    // (the in-flight request may have opened a key that no later round visits first).
    for (const auto& [key, number] : Counters())
      received[key] = std::max(received[key], std::stoi(number));

    // Another host continues the key the writer was on.
    const std::string key = lines.back().substr(0, lines.back().size() - kSerialLen);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%s%04d", key.c_str(),
                  std::stoi(Counters().at(key)) + 1);
    const std::string next =
        component->GetNumber("<单据编号><前缀 对象名称='cDept' 种子='" + key + "'/></单据编号>");
    EXPECT_EQ(next, expected);
    receive(next);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, FaultSqliteWriterKilled,
                         ::testing::Values(pqdb::Engine::SQLite), pqtest::EngineName);

}  // namespace
