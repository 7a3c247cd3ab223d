// The engine-specific side of a Connection. One object per open database session; the
// pool owns it while it is idle, a Connection while it is in use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/connection.h"

namespace pqdb {

struct Connection::Impl {
  explicit Impl(Engine engine) : dialect(engine) {}
  virtual ~Impl() = default;

  // Reads at most maxRows of the rows the statement returns.
  virtual Recordset Query(std::string_view sql, const std::vector<Variant>& params,
                          std::size_t maxRows) = 0;
  virtual std::int64_t Execute(std::string_view sql, const std::vector<Variant>& params) = 0;
  virtual void ExecuteScript(std::string_view script) = 0;
  virtual void Begin(TransactionIntent intent) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // Whether the session is inside a transaction, as the database itself sees it.
  virtual bool InTransaction() const = 0;
  // Connection::RestrictForHostSql on a session without an open transaction.
  virtual void RestrictForHostSql(int timeoutMs) = 0;
  // A cheap check, made before a pooled session is handed out again, that it still works
  // and holds no transaction.
  virtual bool Usable() = 0;
  virtual std::string DatabaseName() const = 0;
  virtual std::vector<std::pair<std::string, std::string>> Properties() const = 0;

  Dialect dialect;
  // Set once a failure at the connection level was seen, or by CloseAfterUse: the session
  // is never reused (and a server session prepares nothing to keep).
  bool broken = false;
  // The pool's key: the connection string the session was opened with, and whether the
  // session reaches the account alone.
  std::string poolKey;
  bool accountOnly = false;
  // The writers' lane it was handed out from by TakeWriter (pool.h), to which
  // ReturnWriter gives it back; nullptr for a session of the pool.
  void* lane = nullptr;
  // The pool's count of forks when the session was opened (pool.cpp).
  unsigned generation = 0;
  // The most sessions of its connection string the pool may keep idle, as far as the
  // database is concerned (a server's share of its connection slots).
  std::size_t mostIdle = SIZE_MAX;
};

}  // namespace pqdb
