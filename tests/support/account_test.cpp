/*
 * Fixture setup builds a FreshAccount before each test and resets it afterwards, which removes
 * that test's database. A PostgreSQL run is skipped only when PQ_SKIP_POSTGRES=1; when the account
 * cannot be built, the test fails instead.
 */
#include "tests/support/account_test.h"

#include "tests/support/pg_server.h"

namespace pqtest {

void AccountTest::SetUp() {
  if (GetParam() == pqdb::Engine::PostgreSQL && PostgresServer::SkipRequested())
    GTEST_SKIP() << "PQ_SKIP_POSTGRES=1";
  try {
    account_ = std::make_unique<FreshAccount>(GetParam(), WithSample());
  } catch (const std::exception& e) {
    // A fatal failure in SetUp keeps the test body from running, so account_ is never used while
    // it is null.
    FAIL() << "no fresh account database: " << e.what();
  }
}

void AccountTest::TearDown() { account_.reset(); }

void SqliteAccountTest::SetUp() {
  try {
    account_ = std::make_unique<FreshAccount>(pqdb::Engine::SQLite, WithSample());
  } catch (const std::exception& e) {
    FAIL() << "no fresh account database: " << e.what();
  }
}

void SqliteAccountTest::TearDown() { account_.reset(); }

std::string EngineName(const ::testing::TestParamInfo<pqdb::Engine>& info) {
  return info.param == pqdb::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace pqtest
