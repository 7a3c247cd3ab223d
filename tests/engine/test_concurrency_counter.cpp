// Concurrent saving requests on both engines, from threads and from processes, with and
// without transactions of the engine's own: no two requests get one code, every request
// gets one, and each counter ends at the number of codes issued for its key, without
// gaps. And a process killed while it holds a counter's lock leaves nothing behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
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

constexpr int kThreads = 8;
constexpr int kProcesses = 4;
constexpr int kRequests = 200;
constexpr int kSerialLen = 4;

// How the requests are made: through GetNumber, through GetNumberWithOutMTS, or half of
// the requesters each way.
enum class Mode { Transaction, WithOutMTS, Mixed };

bool WithOutMTSFor(Mode mode, int requester) {
  return mode == Mode::WithOutMTS || (mode == Mode::Mixed && requester % 2 == 1);
}

// The counters of a run: the rule of bill type 01 has one prefix, the department value
// of the document (a kind without conversion), and counts per key value when the
// department is the serial basis; with receive/send serials the rows are those of
// receive/send type 3.
struct Counters {
  const char* what;
  bool basis;
  bool rdFlag;
};
constexpr Counters kCounters[] = {
    {"one key per bill type", false, false},
    {"new keys per bill type", true, false},
    {"one key per receive/send type", false, true},
    {"new keys per receive/send type", true, true},
};

// Request i of every requester names key i / kKeyEvery, so the requesters meet at each
// new key at about the same moment and race to make its row.
constexpr int kKeyEvery = 8;

std::string ValueOf(bool basis, int i) {
  char value[16] = "D1";
  if (basis) std::snprintf(value, sizeof value, "K%03d", i / kKeyEvery);
  return value;
}

std::string Description(const std::string& value) {
  return "<单据编号><前缀 对象名称='cDept' 种子='" + value + "'/></单据编号>";
}

class ConcurrentRequests : public countertest::DepartmentRuleTest {
 protected:
  void UseCounters(const Counters& c) { UseDepartmentRule(c.basis, c.rdFlag, kSerialLen); }

  // Every code of a run is distinct and well formed, and per key the serials are exactly
  // 1..n and the counter row holds n.
  void ExpectNoDuplicatesAndNoGaps(const std::vector<std::string>& codes) {
    std::set<std::string> distinct;
    std::map<std::string, std::set<int>> serials;  // key value -> serials issued
    int failed = 0;
    for (const std::string& code : codes) {
      if (code.empty() || code == "-") {
        ++failed;
        continue;
      }
      EXPECT_TRUE(distinct.insert(code).second) << "issued twice: " << code;
      ASSERT_GT(code.size(), static_cast<std::size_t>(kSerialLen)) << code;
      const std::string prefix = code.substr(0, code.size() - kSerialLen);
      serials[prefix].insert(std::stoi(code.substr(code.size() - kSerialLen)));
    }
    EXPECT_EQ(failed, 0) << "requests without a code";

    std::map<std::string, std::string> stored;  // key value -> cNumber
    for (const CounterRow& row : CounterRows(*Open()))
      EXPECT_TRUE(stored.emplace(row.cSeed == "<null>" ? "D1" : row.cSeed, row.cNumber).second)
          << "two rows for key " << row.cSeed;
    for (const auto& [key, issued] : serials) {
      SCOPED_TRACE(key);
      EXPECT_EQ(*issued.begin(), 1);
      EXPECT_EQ(*issued.rbegin(), static_cast<int>(issued.size())) << "a gap";
      EXPECT_EQ(stored[key], std::to_string(issued.size()));
    }
    EXPECT_EQ(stored.size(), serials.size());
  }

  // kThreads threads, each with a component of its own, issue kRequests saving requests.
  std::vector<std::string> RunThreads(Mode mode, bool basis) {
    std::vector<std::vector<std::string>> perThread(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        auto component = pqcom::MakeObject<clsBillComponent>();
        std::string card = "01";
        const bool loaded = component->InitBill(connectString(), card);
        start.arrive_and_wait();
        if (!loaded) return;
        for (int i = 0; i < kRequests; ++i) {
          const std::string xml = Description(ValueOf(basis, i));
          perThread[t].push_back(WithOutMTSFor(mode, t) ? component->GetNumberWithOutMTS(xml)
                                                        : component->GetNumber(xml));
        }
      });
    }
    for (auto& t : threads) t.join();
    std::vector<std::string> codes;
    for (const auto& list : perThread) codes.insert(codes.end(), list.begin(), list.end());
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(kThreads * kRequests));
    return codes;
  }

  void RunAllCounters(Mode mode) {
    for (const Counters& c : kCounters) {
      SCOPED_TRACE(c.what);
      UseCounters(c);
      ExpectNoDuplicatesAndNoGaps(RunThreads(mode, c.basis));
    }
  }
};

TEST_P(ConcurrentRequests, ThreadsThroughGetNumber) { RunAllCounters(Mode::Transaction); }
TEST_P(ConcurrentRequests, ThreadsThroughGetNumberWithOutMTS) { RunAllCounters(Mode::WithOutMTS); }
TEST_P(ConcurrentRequests, ThreadsBothWays) { RunAllCounters(Mode::Mixed); }

// ---- several processes ----------------------------------------------------------------

// A client process (concurrency_client) with its output in a file; extra environment
// settings are added to the test's own.
class Client {
 public:
  Client(const std::string& outPath, const std::vector<std::string>& args,
         const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> argv{PQ_CONCURRENCY_CLIENT};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Client() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  bool started() const { return pid_ > 0; }
  // The exit status, or -1 when the process did not exit by itself.
  int Wait() {
    int status = 0;
    while (pid_ > 0 && waitpid(pid_, &status, 0) < 0) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Kill() { ::kill(pid_, SIGKILL); }

 private:
  pid_t pid_ = -1;
};

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ConcurrentProcesses : public ConcurrentRequests {
 protected:
  void SetUp() override {
    ConcurrentRequests::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dir_ = pqtest::MakeTempDir("pqtest-clients-");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    pqtest::RemoveTree(dir_);
    ConcurrentRequests::TearDown();
  }

  // `count` clients on bill type 01, each making `requests` requests through `mode(p)`
  // with a new key every keyEvery requests; `started` runs once all are started. Returns
  // the codes of all, once every client has ended by itself.
  std::vector<std::string> RunClients(int count, int requests, int keyEvery,
                                      const std::function<const char*(int)>& mode,
                                      const std::vector<std::string>& env = {},
                                      const std::function<void()>& started = nullptr) {
    std::vector<std::unique_ptr<Client>> clients;
    for (int p = 0; p < count; ++p)
      clients.push_back(std::make_unique<Client>(
          dir_ + "/out" + std::to_string(p),
          std::vector<std::string>{connectString(), "01", std::to_string(requests), mode(p),
                                   std::to_string(keyEvery)},
          env));
    if (started) started();
    std::vector<std::string> codes;
    for (int p = 0; p < count; ++p) {
      EXPECT_TRUE(clients[p]->started());
      EXPECT_EQ(clients[p]->Wait(), 0) << "client " << p;
      for (const std::string& code : ReadLines(dir_ + "/out" + std::to_string(p)))
        codes.push_back(code);
    }
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(count * requests));
    return codes;
  }

  std::string dir_;
};

// Processes through GetNumber and through GetNumberWithOutMTS at once, on new keys.
TEST_P(ConcurrentProcesses, ProcessesBothWays) {
  UseCounters(kCounters[1]);
  ExpectNoDuplicatesAndNoGaps(RunClients(kProcesses, kRequests, kKeyEvery, [](int p) {
    return WithOutMTSFor(Mode::Mixed, p) ? "nomts" : "mts";
  }));
}

#ifdef PQ_TEST_HOOKS
// An account without the counter's unique keys (made elsewhere, or with an index being
// rebuilt): many processes meet at each of a run of new keys, every one of them finding
// the key without a row (each waits a moment after its read), and still one row is made
// per key and no code is issued twice. Through each call on its own, the one on a
// bill type's keys, the other on a receive/send type's.
TEST_P(ConcurrentProcesses, NewKeysWithoutTheUniqueKeys) {
  constexpr int kMany = 10;
  constexpr int kNewKeys = 8;
  {
    auto db = Open();
    db->Execute("DROP INDEX VoucherHistory_BillKey");
    db->Execute("DROP INDEX VoucherHistory_RdKey");
  }
  struct Run {
    const char* mode;
    const Counters& counters;
  };
  for (const auto& [mode, c] : {Run{"mts", kCounters[1]}, Run{"nomts", kCounters[3]}}) {
    SCOPED_TRACE(std::string(c.what) + ", " + mode);
    UseCounters(c);
    // A step that reads under SQLite's write lock lets no other step in meanwhile, so a
    // pause there would only make the run slower.
    const bool locked = engine() == pqdb::Engine::SQLite && std::string(mode) == "mts";
    const std::string pause = std::string("PQ_TEST_READ_PAUSE_MS=") + (locked ? "0" : "10");
    const std::string start = dir_ + "/start-" + mode;
    // Once every client has made its first connection, all begin at once.
    const auto ready = [&] {
      int n = 0;
      for (const auto& entry : std::filesystem::directory_iterator(dir_))
        n += entry.path().filename().string().rfind("start-" + std::string(mode) + ".", 0) == 0;
      return n;
    };
    const auto startAll = [&] {
      for (int i = 0; i < 60000 && ready() < kMany; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_EQ(ready(), kMany);
      std::ofstream(start).put('\n');
    };
    ExpectNoDuplicatesAndNoGaps(RunClients(kMany, kNewKeys, 1, [mode](int) { return mode; },
                                           {pause, "PQ_TEST_START=" + start}, startAll));
  }
}

// A client paused between its write and its commit, then killed. Through GetNumber it
// holds the counter's lock: a preview meanwhile does not wait for it, and afterwards the
// counter continues from the last committed number, as if the killed request had never
// been made. Through GetNumberWithOutMTS its write has committed by itself: the number is
// used up, whole, and the counter continues after it.
TEST_P(ConcurrentProcesses, ClientKilledBeforeItsCommitLeavesNothingHalfDone) {
  struct Case {
    const char* mode;
    const char* next;  // the next code after the killed request
    const char* stored;
  };
  for (const Case& c : {Case{"mts", "D10004", "5"}, Case{"nomts", "D10005", "6"}}) {
    SCOPED_TRACE(c.mode);
    UseCounters(kCounters[0]);
    auto component = pqcom::MakeObject<clsBillComponent>();
    std::string card = "01";
    ASSERT_TRUE(component->InitBill(connectString(), card));
    const std::string xml = Description("D1");
    for (const char* expected : {"D10001", "D10002", "D10003"})
      ASSERT_EQ(component->GetNumber(xml), expected);

    const std::string marker = dir_ + "/paused";
    Client client(dir_ + "/out", {connectString(), "01", "1", c.mode, "0"},
                  {"PQ_TEST_COUNTER_PAUSE=" + marker});
    ASSERT_TRUE(client.started());
    for (int i = 0; i < 6000 && !std::filesystem::exists(marker); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(marker)) << "the client never reached its commit";

    EXPECT_EQ(component->GetNumber(xml, false), c.next);
    client.Kill();
    EXPECT_EQ(client.Wait(), -1);
    std::filesystem::remove(marker);

    EXPECT_EQ(component->GetNumber(xml), c.next);
    EXPECT_NE(component->GetNumberWithOutMTS(xml), "");
    EXPECT_EQ(CounterRows(*Open()), (std::vector<CounterRow>{
                                        {"01", "<null>", "<null>", "<null>", "<null>", c.stored}}));
  }
}
#endif

PQ_INSTANTIATE_FOR_ENGINES(ConcurrentRequests);
PQ_INSTANTIATE_FOR_ENGINES(ConcurrentProcesses);

}  // namespace
