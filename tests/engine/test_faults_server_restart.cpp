// The PostgreSQL server stopped and started again while a host makes codes without pause
// on two threads, one through GetNumber and one through GetNumberWithOutMTS. A request
// that fails says so (empty code, 2007); no code is returned that the counter does not
// hold; and once the server is back every request succeeds, in the same host process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/clsBillComponent.h"
#include "tests/engine/test_counter_support.h"
#include "tests/support/pg_server.h"

namespace {

using countertest::CounterRows;
using std::chrono::milliseconds;

// Where the server stood when a request began and when it ended.
enum Phase : int { kUp, kStopping, kDown, kStarting, kBack };

struct Outcome {
  Phase began, ended;
  std::string code;
  std::int32_t error;
};

class FaultServerRestart : public countertest::BareAccountTest {
 protected:
  void SetUp() override {
    countertest::BareAccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto db = Open();
    countertest::InsertRule(*db, "01");
    countertest::InsertKind(*db, "01", "cDept", 4);
    db->Execute("UPDATE VoucherNumber SET Prefix1 = 'cDept', Prefix1Len = 2, GlideLen = 6 "
                "WHERE CardNumber = '01'");
  }

  // Waits until every thread's outcomes satisfy the condition; false after a minute.
  bool WaitFor(const std::function<bool(const std::vector<Outcome>&)>& done) {
    for (int i = 0; i < 6000; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        bool all = true;
        for (const auto& list : outcomes_) all = all && done(list);
        if (all) return true;
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
  }

  static int Count(const std::vector<Outcome>& list, Phase began, Phase ended) {
    int n = 0;
    for (const Outcome& o : list) n += (o.began >= began && o.ended <= ended) ? 1 : 0;
    return n;
  }

  std::atomic<int> phase_{kUp};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Outcome> outcomes_[2];  // [0] GetNumber, [1] GetNumberWithOutMTS
};

TEST_P(FaultServerRestart, FailedRequestsSaySoAndRequestsAfterTheRestartSucceed) {
  const std::string xml = "<单据编号><前缀 对象名称='cDept' 种子='D1'/></单据编号>";
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      auto component = pqcom::MakeObject<clsBillComponent>();
      std::string card = "01";
      if (!component->InitBill(connectString(), card)) return;
      while (!stop_) {
        Outcome o;
        o.began = static_cast<Phase>(phase_.load());
        o.code = t == 0 ? component->GetNumber(xml) : component->GetNumberWithOutMTS(xml);
        o.error = component->GetLastErrorA();
        o.ended = static_cast<Phase>(phase_.load());
        std::lock_guard<std::mutex> lock(mutex_);
        outcomes_[t].push_back(o);
      }
    });
  }

  pqtest::PostgresServer& server = pqtest::PostgresServer::Instance();
  EXPECT_TRUE(WaitFor([](const auto& list) { return Count(list, kUp, kUp) >= 20; }));
  phase_ = kStopping;
  server.Stop();
  phase_ = kDown;
  EXPECT_TRUE(WaitFor([](const auto& list) { return Count(list, kDown, kDown) >= 20; }));
  phase_ = kStarting;
  server.Start();
  phase_ = kBack;
  EXPECT_TRUE(WaitFor([](const auto& list) { return Count(list, kBack, kBack) >= 20; }));
  stop_ = true;
  for (std::thread& t : threads) t.join();

  const std::string stored = CounterRows(*Open()).at(0).cNumber;
  std::set<std::string> codes;
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t == 0 ? "GetNumber" : "GetNumberWithOutMTS");
    int downFailed = 0, backServed = 0;
    for (const Outcome& o : outcomes_[t]) {
      if (o.code.empty()) {
        EXPECT_EQ(o.error, billerr::kNoSerial) << "phase " << o.began << "-" << o.ended;
      } else {
        EXPECT_EQ(o.error, 0) << o.code;
        EXPECT_TRUE(codes.insert(o.code).second) << "issued twice: " << o.code;
        ASSERT_EQ(o.code.size(), 8u) << o.code;
        EXPECT_LE(std::stoi(o.code.substr(2)), std::stoi(stored))
            << o.code << " is beyond the counter";
      }
      if (o.began >= kDown && o.ended <= kDown) {
        EXPECT_EQ(o.code, "") << "a code while the server was down";
        ++downFailed;
      }
      if (o.began == kBack) {
        EXPECT_NE(o.code, "") << "a request failed after the restart";
        ++backServed;
      }
    }
    EXPECT_GE(downFailed, 20);
    EXPECT_GE(backServed, 20);
  }
  // The counter holds every code returned. It may be ahead by a request whose commit the
  // server made as it went down but could not confirm: at most one per thread, since a
  // thread's requests follow one another.
  const int returned = static_cast<int>(codes.size());
  EXPECT_GE(std::stoi(stored), returned);
  EXPECT_LE(std::stoi(stored), returned + 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, FaultServerRestart,
                         ::testing::Values(pqdb::Engine::PostgreSQL), pqtest::EngineName);

}  // namespace
