// A read under an update lock waits for another writer only as long as the lock time-out
// allows and then fails as a lock time-out; a plain read does not wait at all.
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
  auto writer = Open();
  writer->BeginTrans(TransactionIntent::Write);
  const std::string read = "SELECT cNumber FROM VoucherHistory WHERE CardNumber = ?";
  writer->Query(read + writer->dialect().ForUpdate(), {Variant("88")});
  writer->Execute("UPDATE VoucherHistory SET cNumber = '42' WHERE CardNumber = ?", {Variant("88")});

  auto other = pqdb::Connection::Open(ImpatientConnectString());
  // Not waiting: the committed number, not the one being written.
  EXPECT_EQ(other->Query(read, {Variant("88")}).Field("cNumber").ToText(), "41");

  try {
    other->BeginTrans(TransactionIntent::Write);
    other->Query(read + other->dialect().ForUpdate(), {Variant("88")});
    ADD_FAILURE() << "the locked row was read under a lock";
  } catch (const DbError& e) {
    EXPECT_EQ(e.kind(), DbError::Kind::LockTimeout) << e.text();
    EXPECT_EQ(e.number(), pqdb::err::kLockTimeout);
  }
  if (other->InTransaction()) other->RollbackTrans();
  writer->CommitTrans();

  // The time-out did not spoil the session.
  other->BeginTrans(TransactionIntent::Write);
  EXPECT_EQ(other->Query(read + other->dialect().ForUpdate(), {Variant("88")}).Field("cNumber").ToText(),
            "42");
  other->CommitTrans();
}

PQ_INSTANTIATE_FOR_ENGINES(Locks);

}  // namespace
