// A counter row that another writer has changed and not yet committed: a write of it
// waits only as long as the lock time-out allows and then fails as a lock time-out; a
// plain read does not wait at all.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "tests/support/account_test.h"

namespace {

using pqcom::Variant;
using pqdb::DbError;
using pqdb::TransactionIntent;

class Locks : public pqtest::AccountTest {
 protected:
  // The same account with a short lock time-out (the engines' own settings).
  std::string ImpatientConnectString() const {
    return connectString() +
           (engine() == pqdb::Engine::SQLite ? " timeout=1" : " options='-c lock_timeout=300'");
  }
};

TEST_P(Locks, ALockedCounterRowTimesOutAndPlainReadsDoNotWait) {
  const std::string read = "SELECT cNumber FROM VoucherHistory WHERE CardNumber = ?";
  const std::string write = "UPDATE VoucherHistory SET cNumber = ? WHERE CardNumber = ?";
  auto writer = Open();
  writer->BeginTrans(TransactionIntent::Write);
  writer->Execute(write, {Variant("42"), Variant("88")});

  auto other = pqdb::Connection::Open(ImpatientConnectString());
  // Not waiting: the committed number, not the one being written.
  EXPECT_EQ(other->Query(read, {Variant("88")}).Field("cNumber").ToText(), "41");

  try {
    // SQLite refuses the write lock at the start, PostgreSQL the row's lock at the write.
    other->BeginTrans(TransactionIntent::Write);
    other->Execute(write, {Variant("43"), Variant("88")});
    ADD_FAILURE() << "the locked row was written";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbError::Kind::LockTimeout) << e.text();
    EXPECT_EQ(e.number(), pqdb::err::kLockTimeout);
  }
  if (other->InTransaction()) other->RollbackTrans();
  writer->CommitTrans();

  // The time-out did not spoil the session.
  other->BeginTrans(TransactionIntent::Write);
  EXPECT_EQ(other->Query(read, {Variant("88")}).Field("cNumber").ToText(), "42");
  EXPECT_EQ(other->Execute(write, {Variant("43"), Variant("88")}), 1);
  other->CommitTrans();
  EXPECT_EQ(Open()->Query(read, {Variant("88")}).Field("cNumber").ToText(), "43");
}

PQ_INSTANTIATE_FOR_ENGINES(Locks);

}  // namespace
