// The pool of idle sessions, per connection string. Thread-safe. A session goes in only
// when it is clean (no transaction, not broken); one that fails its check on the way out
// is closed, so Take() hands out only sessions that work and hold no transaction.
#pragma once
#include <memory>
#include <string>

#include "platform/db/connection_impl.h"

namespace pqdb::detail {

// An idle session for the connection string (reaching the account alone or not), or
// nullptr when none is pooled.
std::unique_ptr<Connection::Impl> TakePooled(const std::string& connectString, bool accountOnly);
// Takes back a session after use; closes it instead when it is broken, inside a
// transaction (rolled back first) or the pool for its string is full.
void ReturnToPool(std::unique_ptr<Connection::Impl> session);
// Closes the idle sessions of one connection string (both reaches), or of all when it
// is empty.
void CloseIdle(const std::string& connectString);

}  // namespace pqdb::detail
