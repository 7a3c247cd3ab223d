/*
 * Gives callers a Connection over an engine-specific Impl session: every statement is checked
 * here, and each call runs through Guarded. A DbError of Kind::Connection marks the session broken
 * so it is never pooled again. Open draws sessions from the pool per connection string and reach.
 * On SQLite, OpenForWriting takes the lane's writer turn first. The destructor hands the session
 * back to whichever of the two it came from.
 */
#include "platform/db/connection.h"

#include "platform/db/connect_string.h"
#include "platform/db/connection_impl.h"
#include "platform/db/placeholders.h"
#include "platform/db/pool.h"
#include "platform/db/postgres_connection.h"
#include "platform/db/sqlite_connection.h"

namespace pqdb {

namespace {

// Statement, and any value not listed, falls through to kStatementFailed.
std::int32_t NumberOf(DbError::Kind kind) {
  switch (kind) {
    case DbError::Kind::Connection: return err::kConnectionFailed;
    case DbError::Kind::Constraint: return err::kConstraint;
    case DbError::Kind::LockTimeout: return err::kLockTimeout;
    case DbError::Kind::Statement: break;
  }
  return err::kStatementFailed;
}

// Runs one call on the session; a failure at the connection level marks the session so
// that it never goes back to the pool.
template <typename F>
auto Guarded(Connection::Impl& impl, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const DbError& e) {
    // Only Kind::Connection marks the session; after a Constraint or LockTimeout error it can
    // still go back to the pool. The error is rethrown unchanged.
    if (e.kind() == DbError::Kind::Connection) impl.broken = true;
    throw;
  }
}

#ifdef PQ_TEST_HOOKS
StatementObserver statementObserver = nullptr;
#endif

void CheckStatement(std::string_view sql, const std::vector<Variant>& params) {
  // A ";" inside quotes or comments does not count. "SELECT 1;" passes, while "SELECT 1; DELETE
  // FROM t" is refused.
  if (detail::HasSecondStatement(sql))
    throw DbError(DbError::Kind::Statement,
                  "Only one statement can run at a time; use ExecuteScript for a script.");
  // A server takes texts as C strings and would cut one at its NUL, so that another key
  // than the caller's is read or written; SQLite would keep it whole. Neither is allowed
  // to differ: such a text is refused on both engines.
  for (std::size_t i = 0; i < params.size(); ++i) {
    // The message counts parameters from 1, so the value at index 2 is reported as "Parameter 3".
    const Variant& v = params[i].Deref();
    if (v.type() == pqcom::VarType::String && v.GetString()->find('\0') != std::string::npos)
      throw DbError(DbError::Kind::Statement,
                    "Parameter " + std::to_string(i + 1) +
                        " holds a NUL character, which no text in the database may hold.");
  }
#ifdef PQ_TEST_HOOKS
  // The observer sees only statements that passed the checks above; ExecuteScript never reaches
  // it.
  if (statementObserver != nullptr) statementObserver(sql, params);
#endif
}

}  // namespace

// The flag survives only with Kind::Constraint: DbError(Kind::Statement, text, true) reports
// DuplicateKey() false.
DbError::DbError(Kind kind, std::string text, bool duplicateKey)
    : pqcom::ComError(NumberOf(kind), std::move(text)),
      kind_(kind),
      duplicateKey_(duplicateKey && kind == Kind::Constraint) {}

Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// A session with a lane came from TakeWriter, and ReturnWriter passes the turn on. A null impl_
// goes to ReturnToPool, which returns at once on null.
Connection::~Connection() {
  if (impl_ && impl_->lane != nullptr)
    detail::ReturnWriter(std::move(impl_));
  else
    detail::ReturnToPool(std::move(impl_));
}

namespace {

// The pool's opener (detail::SessionOpener).
std::unique_ptr<Connection::Impl> OpenSession(const std::string& connectString,
                                              bool accountOnly) {
  // The pool passes only the string, so the engine is parsed again here.
  const detail::ConnectTarget target = detail::ParseConnectString(connectString);
  return target.engine == Engine::SQLite
             ? detail::OpenSqlite(connectString, target.params, accountOnly)
             : detail::OpenPostgres(connectString, target.params);
}

}  // namespace

std::unique_ptr<Connection> Connection::Open(const std::string& connectString, Reach reach) {
  const detail::ConnectTarget target = detail::ParseConnectString(connectString);
  // A server session reaches both alike: one pool serves both.
  const bool accountOnly = reach == Reach::AccountOnly && target.engine == Engine::SQLite;
  return std::unique_ptr<Connection>(
      new Connection(detail::TakeOrOpen(connectString, accountOnly, OpenSession)));
}

std::unique_ptr<Connection> Connection::OpenForWriting(const std::string& connectString,
                                                       Reach reach) {
  const detail::ConnectTarget target = detail::ParseConnectString(connectString);
  // PostgreSQL locks rows, so it needs no writer turn.
  if (target.engine != Engine::SQLite) return Open(connectString, reach);
  const bool accountOnly = reach == Reach::AccountOnly;
  // Made before the turn is taken: from then on only its destructor gives the turn back.
  std::unique_ptr<Connection> connection(new Connection(nullptr));
  connection->impl_ = detail::TakeWriter(
      connectString, accountOnly,
      std::chrono::steady_clock::now() + detail::SqliteLockWait(target.params), OpenSession);
  return connection;
}

Recordset Connection::Query(std::string_view sql, const std::vector<Variant>& params) {
  CheckStatement(sql, params);
  // SIZE_MAX as the row bound reads every row.
  return Guarded(*impl_, [&] { return impl_->Query(sql, params, SIZE_MAX); });
}

Recordset Connection::QueryFirst(std::string_view sql, const std::vector<Variant>& params,
                                 std::size_t rows) {
  CheckStatement(sql, params);
  return Guarded(*impl_, [&] { return impl_->Query(sql, params, rows); });
}

std::int64_t Connection::Execute(std::string_view sql, const std::vector<Variant>& params) {
  CheckStatement(sql, params);
  return Guarded(*impl_, [&] { return impl_->Execute(sql, params); });
}

void Connection::ExecuteScript(std::string_view script) {
  // No CheckStatement here: a script may hold several statements, and it is never shown to the
  // observer.
  Guarded(*impl_, [&] { impl_->ExecuteScript(script); });
}

void Connection::CloseAfterUse() { impl_->broken = true; }

void Connection::RestrictForHostSql(int timeoutMs) {
  if (impl_->InTransaction())
    throw DbError(DbError::Kind::Statement,
                  "A session is restricted before its transaction begins, not inside one.");
  // The session is marked before restricting, so it stays out of the pool even when the
  // restriction throws.
  CloseAfterUse();
  Guarded(*impl_, [&] { impl_->RestrictForHostSql(timeoutMs); });
}

void Connection::BeginTrans(TransactionIntent intent) {
  if (impl_->InTransaction())
    throw DbError(DbError::Kind::Statement, "A transaction is already open on this connection.");
  Guarded(*impl_, [&] { impl_->Begin(intent); });
}

void Connection::CommitTrans() {
  if (!impl_->InTransaction())
    throw DbError(DbError::Kind::Statement, "No transaction is open on this connection.");
  Guarded(*impl_, [&] { impl_->Commit(); });
}

void Connection::RollbackTrans() {
  if (!impl_->InTransaction())
    throw DbError(DbError::Kind::Statement, "No transaction is open on this connection.");
  Guarded(*impl_, [&] { impl_->Rollback(); });
}

bool Connection::InTransaction() const { return impl_->InTransaction(); }

const Dialect& Connection::dialect() const { return impl_->dialect; }

std::string Connection::DatabaseName() const { return impl_->DatabaseName(); }

std::string Connection::Property(std::string_view name) const {
  // Linear search; the first matching name wins. An unknown name and an empty value both give "".
  for (auto& [key, value] : impl_->Properties())
    if (key == name) return value;
  return {};
}

std::vector<std::pair<std::string, std::string>> Connection::Properties() const {
  return impl_->Properties();
}

#ifdef PQ_TEST_HOOKS
// Not synchronised with running statements, hence the rule to set it while none run.
StatementObserver SetStatementObserverForTesting(StatementObserver observer) {
  StatementObserver before = statementObserver;
  statementObserver = observer;
  return before;
}
#endif

void Connection::ClosePooled(const std::string& connectString) {
  // An empty string closes the idle sessions of every string, writer lanes included.
  detail::CloseIdle(connectString);
}

}  // namespace pqdb
