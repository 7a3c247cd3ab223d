// GoogleTest fixtures that give each test a fresh account database.
//
// A suite that must hold on both engines derives from AccountTest and is instantiated
// for both with PQ_INSTANTIATE_FOR_ENGINES:
//
//   class CounterTest : public pqtest::AccountTest {};
//
//   TEST_P(CounterTest, FirstRequestStartsAtOne) {
//     auto db = Open();                         // a connection to this test's account
//     db->Execute("DELETE FROM VoucherHistory");
//     ... use connectString() wherever the component wants a connection string ...
//   }
//
//   PQ_INSTANTIATE_FOR_ENGINES(CounterTest);
//
// Each test then runs twice, as Engines/CounterTest.FirstRequestStartsAtOne/SQLite and
// .../PostgreSQL, each time on a new account PQDATA_001_2026 holding the sample account
// (override WithSample() to get the bare schema). The PostgreSQL runs share one server
// per test process, started at the first of them: register a program that uses these
// fixtures with add_test(NAME x COMMAND x) rather than gtest_discover_tests, which would
// start a server per test. Without the server's programs the PostgreSQL runs fail (they
// are never skipped silently); PQ_SKIP_POSTGRES=1 skips them instead.
//
// SqliteAccountTest is the same for a plain TEST_F on SQLite alone.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/db/connection.h"
#include "tests/support/fresh_account.h"

namespace pqtest {

class AccountTest : public ::testing::TestWithParam<pqdb::Engine> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Whether the account gets the sample data (true) or only the schema.
  virtual bool WithSample() const { return true; }

  pqdb::Engine engine() const { return GetParam(); }
  const std::string& connectString() const { return account_->connectString(); }
  std::unique_ptr<pqdb::Connection> Open() const { return account_->Open(); }
  FreshAccount& account() { return *account_; }

 private:
  std::unique_ptr<FreshAccount> account_;
};

class SqliteAccountTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  virtual bool WithSample() const { return true; }

  const std::string& connectString() const { return account_->connectString(); }
  std::unique_ptr<pqdb::Connection> Open() const { return account_->Open(); }
  FreshAccount& account() { return *account_; }

 private:
  std::unique_ptr<FreshAccount> account_;
};

// "SQLite" or "PostgreSQL", for test names.
std::string EngineName(const ::testing::TestParamInfo<pqdb::Engine>& info);

}  // namespace pqtest

#define PQ_INSTANTIATE_FOR_ENGINES(Suite)                                                  \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                 \
                           ::testing::Values(::pqdb::Engine::SQLite, ::pqdb::Engine::PostgreSQL), \
                           ::pqtest::EngineName)
