// Data access for the engine and the editor: a connection opened by connection string,
// statements with bound parameters, results read as rows of Variant fields, and
// transactions. Built on SOCI with its sqlite3 and postgresql backends.
//
// Connection strings are SOCI's: "sqlite3://db=PATH" (the embedded default) or
// "postgresql://dbname=... host=... port=...". The system database PQSYSTEM is reached
// through the same connection and named in statements as PQSYSTEM.table.
//
// Statements use "?" for each parameter; every value a caller, a document, a row or a
// user supplies goes in as a parameter, never into the statement text. Table and column
// names from callers or prefix definitions go through Dialect::QuoteIdentifier.
//
// Connections are pooled per connection string. Open() hands out a clean connection (no
// open transaction); destroying a Connection gives it back to the pool only when it holds
// no open transaction and has not failed at the connection level; otherwise it is closed.
//
// Engine settings, all read from the connection string:
// - SQLite ("sqlite3://db=PATH [timeout=SECONDS]"): the account file must exist (a missing
//   file is a connection failure, never an empty new database); the file PQSYSTEM.db in the
//   same folder must exist too and is attached as PQSYSTEM (unless Reach::AccountOnly);
//   WAL journal; a lock wait ends after `timeout`
//   seconds (10 unless given) with Kind::LockTimeout. Dates are stored as ISO text
//   "YYYY-MM-DD HH:MM:SS" and compare as text, so bind dates as Date values.
// - PostgreSQL ("postgresql://dbname=... host=... port=... user=... [options='-c
//   lock_timeout=MS']"): PQSYSTEM is the schema pqsystem of the same database; a lock wait
//   ends after lock_timeout (10 s unless the setting options names lock_timeout, as -c
//   lock_timeout=... or --lock_timeout=...) with Kind::LockTimeout. A
//   parameter takes its type from where it stands in the statement; one whose type the
//   statement leaves open (such as "? IS NULL") needs a CAST.
// The database function UDF_GetLocaleID() exists on both engines (see schema/).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/error.h"
#include "platform/com/variant.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"

namespace pqdb {

using pqcom::Variant;

// The error numbers of DbError: stable, one per Kind.
namespace err {
constexpr std::int32_t kConnectionFailed = -2147467259;  // Kind::Connection
constexpr std::int32_t kStatementFailed = -2147217900;   // Kind::Statement
constexpr std::int32_t kLockTimeout = -2147217871;       // Kind::LockTimeout
constexpr std::int32_t kConstraint = -2147217873;        // Kind::Constraint
}  // namespace err

// A failed database call. It is a ComError, so it reaches a COM caller with its number
// and text. The text never contains the connection string or a password.
class DbError : public pqcom::ComError {
 public:
  enum class Kind {
    Connection,   // cannot connect, or the connection broke: it is never reused
    Constraint,   // a unique key or other constraint refused the write
    LockTimeout,  // a lock could not be had in time (or a deadlock was broken), or a
                  // statement ran past its time-out
    Statement,    // any other error of the statement
  };
  DbError(Kind kind, std::string text, bool duplicateKey = false);
  Kind kind() const { return kind_; }
  // Whether a unique key (or primary key) refused the write; the kind is then Constraint.
  bool DuplicateKey() const { return duplicateKey_; }

 private:
  Kind kind_;
  bool duplicateKey_;
};

// How a transaction will use the rows it reads. On SQLite a Write transaction takes the
// database's write lock at its start (writers follow one another; readers never wait);
// on PostgreSQL both begin alike, and a row is locked by the statement that changes it,
// until the transaction ends (a plain read neither takes nor waits for a row lock).
enum class TransactionIntent { Read, Write };

// What a connection reaches besides the account database. On SQLite the system
// database PQSYSTEM.db is a file shared by every account of its folder: a connection
// with it attached takes its write lock too when a Write transaction begins, so a
// connection that writes the account alone (the counter step) leaves it out. On
// PostgreSQL the schema pqsystem is always there and both are the same.
enum class Reach { AccountAndSystem, AccountOnly };

class Connection {
 public:
  // Opens (or takes from the pool) a connection. Throws DbError on failure. On SQLite
  // both the account file and PQSYSTEM.db beside it must exist (either missing is a
  // Kind::Connection failure; neither is ever created here).
  static std::unique_ptr<Connection> Open(const std::string& connectString,
                                          Reach reach = Reach::AccountAndSystem);
  // A connection for a write transaction, to be given up as soon as it ends, on the thread
  // that opened it. On SQLite, where one writer at a time gets in, the threads of this
  // process that write through one connection string and reach take turns on a session
  // kept for them (a WriterTurn, platform/db/writer_turn.h): a thread waiting awake takes
  // the turn the moment it is given (there is no order among the waiting threads, as in
  // SQLite's own wait), and a session that writes transaction after transaction keeps its
  // cache, where sessions of their own would each read again what the others changed.
  // The turn is held until this Connection is destroyed. Waiting for it ends after the
  // connection string's lock time-out with Kind::LockTimeout, at once when the calling
  // thread holds the turn already. Other processes, connections from Open and writers through another
  // connection string meet these writers at the database's own lock as before; a child
  // of fork() has turns of its own. On PostgreSQL, which locks rows rather than the
  // database, the same as Open.
  static std::unique_ptr<Connection> OpenForWriting(const std::string& connectString,
                                                    Reach reach = Reach::AccountAndSystem);
  ~Connection();

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs a statement that returns rows and reads them all. One statement per call: text
  // after a ";" is refused (Kind::Statement), as is a count of values that differs from
  // the statement's "?", and a text value holding a NUL character.
  Recordset Query(std::string_view sql, const std::vector<Variant>& params = {});
  // The same, reading the first `rows` rows the statement returns and no others: for an
  // ordered choice among rows where SQLite would sort a LIMIT in a temporary table it
  // builds and drops at every run, but sorts the rows of a plain ORDER BY in memory.
  Recordset QueryFirst(std::string_view sql, const std::vector<Variant>& params = {},
                       std::size_t rows = 1);
  // Runs a statement that returns no rows; the result is the number of rows it changed.
  std::int64_t Execute(std::string_view sql, const std::vector<Variant>& params = {});

  // Transactions do not nest; CommitTrans and RollbackTrans without one are refused. On
  // PostgreSQL a statement that fails inside a transaction spoils it: CommitTrans then
  // rolls back and raises Kind::Statement (on SQLite only that statement is undone).
  void BeginTrans(TransactionIntent intent = TransactionIntent::Read);
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const;

  // Keeps the session out of the pool: it is closed when this Connection goes. For a
  // session that ran SQL the program did not write itself (a host's condition), whose
  // settings must not reach a later user of the pool.
  void CloseAfterUse();

  // Bounds what SQL the program did not write itself (a host's condition) can do on this
  // session; call it on a session without an open transaction, before that SQL runs.
  // Nothing that runs afterwards can write; a statement that runs longer than timeoutMs
  // is cut short with Kind::LockTimeout (on PostgreSQL the session's own statement
  // time-out stands when it is shorter); on SQLite no text or blob may grow beyond
  // kHostSqlMaxLength bytes (Kind::Statement). Plain strings on PostgreSQL are read
  // without backslash escapes (standard_conforming_strings). On PostgreSQL this begins a
  // read-only transaction, to which the limits belong; on SQLite they belong to the
  // session. Either way the session is kept out of the pool (CloseAfterUse).
  void RestrictForHostSql(int timeoutMs);
  static constexpr int kHostSqlMaxLength = 8 * 1024 * 1024;

  const Dialect& dialect() const;

  // The account database's name, of the form PQDATA_<account>_<year>: the SQLite file's
  // base name or the PostgreSQL database name.
  std::string DatabaseName() const;
  // Connection properties by name ("Current Catalog" is DatabaseName()); "" for unknown.
  std::string Property(std::string_view name) const;
  // Every connection property as (name, value), in a fixed order, "Current Catalog" first.
  std::vector<std::pair<std::string, std::string>> Properties() const;

  // Runs a script of several statements without parameters (schema creation). Only for
  // text the program itself ships: nothing from outside may reach it.
  void ExecuteScript(std::string_view script);

  // Closes the idle pooled connections of one connection string (every string when
  // empty), so that the database can be dropped or copied. Connections in use stay open.
  static void ClosePooled(const std::string& connectString = {});

  struct Impl;

 private:
  explicit Connection(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

#ifdef PQ_TEST_HOOKS
// Test-only: called with every statement that Query or Execute is about to run, on any
// connection, with its values, so that a test can look at the plans of the statements a
// request makes. nullptr removes it. Returns the observer before. Set it while no
// statement runs.
using StatementObserver = void (*)(std::string_view sql, const std::vector<Variant>& params);
StatementObserver SetStatementObserverForTesting(StatementObserver observer);
#endif

}  // namespace pqdb
