// SQLite keeps the system database PQSYSTEM.db beside the accounts of a folder, shared by
// all of them. A saving request locks its own account alone, so another program writing
// the system database or another account's request never holds it up; and an account
// whose system database is missing is a fault, not an empty new system database.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "engine/SerialCounter.h"
#include "engine/clsBillComponent.h"
#include "platform/com/dispatch.h"
#include "platform/db/connection.h"
#include "schema/account_database.h"
#include "tests/support/account_test.h"

namespace {

namespace fs = std::filesystem;
using pqdb::Connection;
using pqdb::DbError;

// Bill type 24 of the sample account: accounting period (read from the system database),
// warehouse, a serial per receive/send type.
const char* const kReceipt =
    "<单据编号><前缀 对象名称='cPeriod' 种子='2026-03-05'/><前缀 对象名称='cWhCode' 种子='W01'/>"
    "</单据编号>";

std::string Number(const std::string& connect, const char* card, bool save = true) {
  auto component = pqcom::MakeObject<clsBillComponent>();
  std::string bill = card;
  if (!component->InitBill(connect, bill)) return "<no InitBill>";
  return component->GetNumber(kReceipt, save);
}

#ifdef PQ_TEST_HOOKS
// Holds the saving counter step of the thread that sets `pauseHere` between its read and
// its write, inside its transaction, until released.
struct Pause {
  static inline thread_local bool pauseHere = false;
  static inline std::promise<void> reached;
  static inline std::shared_future<void> release;
  static void Hook(CounterHookPoint point) {
    if (!pauseHere || point != CounterHookPoint::AfterRead) return;
    pauseHere = false;
    reached.set_value();
    release.wait();
  }
};

TEST(SystemDatabase, ASavingRequestWaitsNeitherOnTheSystemDatabaseNorOnAnotherAccount) {
  pqtest::FreshAccount account(pqdb::Engine::SQLite);
  const std::string other = "sqlite3://db=" + account.folder() + "/PQDATA_002_2026.db";
  pqschema::CreateAccountDatabase(other, true);

  // A saving request of the other account holds its counter's lock.
  std::promise<void> release;
  Pause::reached = {};
  Pause::release = release.get_future().share();
  const CounterStepHook before = SetCounterStepHookForTesting(&Pause::Hook);
  std::string otherCode;
  std::thread otherRequest([&] {
    Pause::pauseHere = true;
    otherCode = Number(other, "24");
  });
  // Whatever fails below, the other request is let go and waited for.
  struct LetGo {
    std::promise<void>& release;
    std::thread& request;
    ~LetGo() {
      try {
        release.set_value();
      } catch (const std::future_error&) {
      }
      if (request.joinable()) request.join();
      SetCounterStepHookForTesting(before);
    }
    CounterStepHook before;
  } letGo{release, otherRequest, before};
  const bool held =
      Pause::reached.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  EXPECT_TRUE(held) << "the other account's request never reached its counter";

  // And another program writes the system database, in a transaction it keeps open.
  auto systemWriter = Connection::Open(other);
  systemWriter->BeginTrans();
  systemWriter->Execute("UPDATE PQSYSTEM.sx_subsys SET iorder = iorder");

  // A lock wait would fail the request after a second: it completes, with its period.
  const std::string impatient = account.connectString() + " timeout=1";
  EXPECT_EQ(Number(impatient, "24"), "03W010013");
  EXPECT_EQ(Number(impatient, "24"), "03W010014");
  EXPECT_EQ(Number(impatient, "24", false), "03W010015");

  systemWriter->RollbackTrans();
  release.set_value();
  otherRequest.join();
  EXPECT_EQ(otherCode, "03W010013");
}
#endif

// Neither a missing account file nor a missing system database is made: opening fails as a
// connection failure that names what is missing, also for a connection that would not
// attach the system database, and a request issues nothing.
TEST(SystemDatabase, AMissingAccountOrSystemDatabaseIsAnErrorAndIsNotMade) {
  pqtest::FreshAccount account(pqdb::Engine::SQLite);
  Connection::ClosePooled(account.connectString());
  const fs::path folder = account.folder();
  struct Case {
    const char* missing;
    const char* named;
  };
  for (const Case& c : {Case{"PQSYSTEM.db", "PQSYSTEM"}, Case{"PQDATA_001_2026.db", "PQDATA_001_2026"}}) {
    SCOPED_TRACE(c.missing);
    fs::rename(folder / c.missing, folder / "moved");
    for (pqdb::Reach reach : {pqdb::Reach::AccountAndSystem, pqdb::Reach::AccountOnly}) {
      try {
        Connection::Open(account.connectString(), reach);
        ADD_FAILURE() << "opened without " << c.missing;
      } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Connection);
        EXPECT_NE(e.text().find(c.named), std::string::npos) << e.text();
      }
    }
    EXPECT_EQ(Number(account.connectString(), "88"), "<no InitBill>");
    EXPECT_FALSE(fs::exists(folder / c.missing));
    fs::rename(folder / "moved", folder / c.missing);
  }
  // Back in place, the account works again.
  EXPECT_EQ(Number(account.connectString(), "24"), "03W010013");
}

}  // namespace
