// The pool of idle sessions, per connection string. Thread-safe. A session goes in only
// when it is clean (no transaction, not broken); one that fails its check on the way out
// is closed, so a pooled session handed out works and holds no transaction.
//
// How many stay: a host that serves many users from one process runs a request on each of
// its threads at once, each on a session of its own, so the pool keeps as many idle
// sessions as the connection string has had in use at once (a steady load then opens no
// session after its first requests). That is bounded by kPoolLimits.mostIdle and by the
// session's own limit (Connection::Impl::mostIdle: a share of the server's connection
// slots). Sessions beyond the first kPoolLimits.alwaysKept that stayed idle longer than
// kPoolLimits.idleTime are closed at the next take or return of their connection string:
// the pool has no thread or timer of its own, so an idle process keeps them until it
// comes back.
#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/db/connection_impl.h"

namespace pqdb::detail {

struct PoolLimits {
  std::size_t alwaysKept;                     // kept however long they idle
  std::size_t mostIdle;                       // never more idle per connection string
  std::chrono::steady_clock::duration idleTime;  // after which sessions beyond alwaysKept close
};
inline constexpr PoolLimits kPoolLimits{4, 64, std::chrono::seconds(60)};

// Opens a new session of the connection string (reaching the account alone or not). A
// plain function: taking a session then allocates nothing for it.
using SessionOpener = std::unique_ptr<Connection::Impl> (*)(const std::string& connectString,
                                                            bool accountOnly);

// A session for the connection string (reaching the account alone or not): a pooled one
// that passes its check, else a new one from open(), whose failure is passed on. The
// session counts as in use until it is given back by ReturnToPool.
std::unique_ptr<Connection::Impl> TakeOrOpen(const std::string& connectString, bool accountOnly,
                                             SessionOpener open);
// Takes back a session after use; closes it instead when it is broken, inside a
// transaction (rolled back first) or the pool for its string is full.
void ReturnToPool(std::unique_ptr<Connection::Impl> session);
// The session of the writers of a connection string and reach, for the calling thread
// once its turn has come (WriterTurn: one writer of the process at a time, no order among
// those waiting, each wait bounded by its deadline); the turn is held until the
// session is given back by ReturnWriter, on the same thread. The lane keeps one session
// between writers, checked before it is handed out, else opens one with open(). Throws
// DbError (LockTimeout) when the turn has not come by the deadline, and passes on
// open()'s failure; either way the caller holds no turn.
//
// After fork() the child starts with an empty pool and lanes of its own: its parent's
// sessions, idle or in use, are neither used nor closed there (closing a server session
// would end the parent's).
std::unique_ptr<Connection::Impl> TakeWriter(const std::string& connectString, bool accountOnly,
                                             std::chrono::steady_clock::time_point deadline,
                                             SessionOpener open);
// Takes back the writers' session (closes it instead when it is broken or was given back
// inside a transaction) and passes the turn on.
void ReturnWriter(std::unique_ptr<Connection::Impl> session);
// Closes the idle sessions of one connection string (both reaches, the writers' too), or
// of all when it is empty.
void CloseIdle(const std::string& connectString);

#ifdef PQ_TEST_HOOKS
// Test-only: replaces the limits (kPoolLimits until then); returns the ones before.
PoolLimits SetPoolLimitsForTesting(PoolLimits limits);
#endif

}  // namespace pqdb::detail
