// The saving read holds the counter row: between a saving step's read and its write no
// other saving step can read the row for its own advance. The compare-and-set of the
// write would catch a step that read the row meanwhile, so only this test notices when
// the lock of the read is lost (the steps would then collide and retry). SQLite alone:
// on PostgreSQL a saving step is a single statement, with no read before its write.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/SerialCounter.h"
#include "tests/engine/test_counter_support.h"

namespace {

using countertest::CounterRows;
using countertest::Insert;
using pqcom::Variant;

const CounterRule kRule{"01", false, 0, "", "", "1"};

// Runs a second saving step, which gives up after a fraction of a second, at the moment
// the first has read the counter row and not yet written it (on the first step's thread).
class SecondStepAfterRead {
 public:
  explicit SecondStepAfterRead(std::string connect) {
    State() = {std::move(connect), true, std::nullopt};
    previous_ = SetCounterStepHookForTesting(&Hook);
  }
  ~SecondStepAfterRead() {
    SetCounterStepHookForTesting(previous_);
    State().armed = false;
  }
  SecondStepAfterRead(const SecondStepAfterRead&) = delete;
  SecondStepAfterRead& operator=(const SecondStepAfterRead&) = delete;

  bool ran() const { return !State().armed; }
  const std::optional<std::string>& result() const { return State().result; }

 private:
  struct Armed {
    std::string connect;
    bool armed = false;
    std::optional<std::string> result;
  };
  static Armed& State() {
    static Armed state;
    return state;
  }
  static void Hook(CounterHookPoint point) {
    Armed& s = State();
    if (!s.armed || point != CounterHookPoint::AfterRead) return;
    s.armed = false;  // the second step's own hook calls pass through
    s.result = SerialCounter(s.connect, kRule).Step("", true, {}, false);
  }

  CounterStepHook previous_ = nullptr;
};

class CounterLock : public countertest::BareAccountTest {};

TEST_P(CounterLock, NoSecondSavingReadBetweenAStepsReadAndItsWrite) {
  Insert(*Open(), "VoucherHistory", {{"CardNumber", Variant("01")}, {"cNumber", Variant("41")}});
  {
    SecondStepAfterRead second(ImpatientConnectString());
    EXPECT_EQ(SerialCounter(connectString(), kRule).Step("", true, {}, false), "42");
    ASSERT_TRUE(second.ran());
    EXPECT_EQ(second.result(), std::nullopt) << "the second step read the row the first holds";
  }
  EXPECT_EQ(CounterRows(*Open())[0].cNumber, "42");
  // Once the first step has committed, the row is free again.
  EXPECT_EQ(SerialCounter(ImpatientConnectString(), kRule).Step("", true, {}, false), "43");
}

INSTANTIATE_TEST_SUITE_P(Engines, CounterLock, ::testing::Values(pqdb::Engine::SQLite),
                         pqtest::EngineName);

}  // namespace
