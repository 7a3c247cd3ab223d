/*
 * Runs the bare counter step through SQLite's C API and libpq, as references for the component's
 * requests, plus helpers that hold counter-row locks and read a SQLite setting. A factory from
 * Clients builds one step object per client on that client's thread; the object opens its own
 * connection, prepares its statements once in its constructor and reuses them on every Step. Each
 * Step reads the counter, computes the next number and writes it back by compare-and-set, with
 * Abandon rolling back on any failure. The lock holders open a transaction, write every given
 * counter row and keep the transaction open until they are destroyed.
 */
#include "bench/native.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>

namespace pqbench {

namespace {

// Passed to sqlite3_busy_timeout, so a step that meets another connection's lock retries for up to
// 10 s before it fails as busy.
constexpr int kBusyMs = 10000;  // the component's default busy time-out

// Written with '?' placeholders: SQLite binds them as they are, and PostgreSQL gets them through
// Numbered.
const char* kSelect =
    "SELECT cNumber FROM VoucherHistory WHERE CardNumber = ? AND cContent IS NULL";
// The counter's next number; false for a stored text that is no whole decimal number.
bool NextNumber(const std::string& number, std::string* next) {
  // At most 18 digits keeps the value below the range limit of long long, so the +1 cannot
  // overflow: "999999999999999999" becomes "1000000000000000000". Leading zeros are dropped: "007"
  // becomes "8".
  if (number.empty() || number.size() > 18 ||
      number.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *next = std::to_string(std::stoll(number) + 1);
  return true;
}

// Compare-and-set: the third parameter is the number that was read, so if the row changed in
// between, no row matches and the step fails.
const char* kUpdate =
    "UPDATE VoucherHistory SET cNumber = ? WHERE CardNumber = ? AND cContent IS NULL "
    "AND cNumber = ?";

// ---- SQLite -------------------------------------------------------------------------

class SqliteDb {
 public:
  explicit SqliteDb(const std::string& file) {
    // A handle is allocated even when opening fails, so it is closed before throwing. Without
    // SQLITE_OPEN_CREATE, a missing file fails instead of being created.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      throw std::runtime_error("cannot open " + file);
    }
    sqlite3_busy_timeout(db_, kBusyMs);
  }
  ~SqliteDb() {
    // Statements are finalized before the close, because sqlite3_close refuses a connection that
    // still has unfinalized statements.
    for (sqlite3_stmt* st : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    // statements_ owns every prepared statement so that the destructor can release it.
    statements_.push_back(st);
    return st;
  }
  // Steps a statement to its end; true when it ran through.
  bool Run(sqlite3_stmt* st) {
    int rc;
    // Result rows are discarded. The reset lets the statement run again and keeps its bindings.
    // Busy and error results return false.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    return rc == SQLITE_DONE;
  }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
};

void BindText(sqlite3_stmt* st, int i, const std::string& text) {
  sqlite3_bind_text(st, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

class SqliteTransaction {
 public:
  // db_ is declared before the statement members, so the connection is open before the initializer
  // list prepares against it.
  SqliteTransaction(const std::string& file, std::string card)
      : db_(file),
        card_(std::move(card)),
        begin_(db_.Prepare("BEGIN IMMEDIATE")),
        select_(db_.Prepare(kSelect)),
        update_(db_.Prepare(kUpdate)),
        commit_(db_.Prepare("COMMIT")),
        rollback_(db_.Prepare("ROLLBACK")) {}

  bool Step() {
    // BEGIN IMMEDIATE takes the write lock before the read, so two clients cannot both read the
    // same counter and then conflict when they write. A failed begin returns without a rollback.
    if (!db_.Run(begin_)) return false;
    BindText(select_, 1, card_);
    std::string number;
    const bool found = sqlite3_step(select_) == SQLITE_ROW;
    // The text is copied into a std::string before the reset, since the column pointer is not
    // valid after it.
    if (found) number = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
    sqlite3_reset(select_);
    std::string next;
    if (!found || !NextNumber(number, &next)) return Abandon();
    BindText(update_, 1, next);
    BindText(update_, 2, card_);
    BindText(update_, 3, number);
    // A change count other than 1 catches both a row that moved on since the read and duplicate
    // counter rows.
    if (!db_.Run(update_) || sqlite3_changes(db_.get()) != 1) return Abandon();
    // Abandon runs only when the commit fails, and always gives false, so the step reports a
    // failure.
    return db_.Run(commit_) || Abandon();
  }

 private:
  bool Abandon() {
    db_.Run(rollback_);
    return false;
  }
  SqliteDb db_;
  std::string card_;
  sqlite3_stmt *begin_, *select_, *update_, *commit_, *rollback_;
};

// ---- PostgreSQL -----------------------------------------------------------------------

// PostgreSQL's numbered parameters in place of '?'.
std::string Numbered(const char* sql) {
  std::string out;
  int n = 0;
  for (const char* p = sql; *p; ++p) {
    if (*p == '?') {
      out += '$';
      out += std::to_string(++n);
    } else {
      out += *p;
    }
  }
  return out;
}

class PgConn {
 public:
  explicit PgConn(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
    // PQconnectdb returns an object even when the connection fails. The message is copied before
    // PQfinish frees the connection that holds it.
    if (PQstatus(conn_) != CONNECTION_OK) {
      const std::string why = PQerrorMessage(conn_);
      PQfinish(conn_);
      throw std::runtime_error(why);
    }
  }
  ~PgConn() { PQfinish(conn_); }
  PgConn(const PgConn&) = delete;
  PgConn& operator=(const PgConn&) = delete;

  void Prepare(const char* name, const std::string& sql) {
    PGresult* r = PQprepare(conn_, name, sql.c_str(), 0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string why = PQerrorMessage(conn_);
    PQclear(r);
    if (!ok) throw std::runtime_error(why);
  }
  // Runs a prepared statement. Returns false when it failed; *value receives the first
  // column of the first row, and *rows the number of rows it returned or changed.
  bool Exec(const char* name, std::vector<const char*> params, std::string* value = nullptr,
            long* rows = nullptr) {
    // Parameters are sent as text, and their pointers must stay valid for the call; callers pass
    // c_str() of strings they keep alive.
    PGresult* r = PQexecPrepared(conn_, name, static_cast<int>(params.size()), params.data(),
                                 nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (ok && value && PQntuples(r) > 0) *value = PQgetvalue(r, 0, 0);
    // For a SELECT this is the row count. For an UPDATE, PQcmdTuples gives the count as text, such
    // as "1", and atol of an empty string gives 0.
    if (ok && rows) *rows = status == PGRES_TUPLES_OK ? PQntuples(r) : std::atol(PQcmdTuples(r));
    PQclear(r);
    return ok;
  }
  void Plain(const char* sql) { PQclear(PQexec(conn_, sql)); }

 private:
  PGconn* conn_;
};

class PgTransaction {
 public:
  PgTransaction(const std::string& conninfo, std::string card)
      : conn_(conninfo), card_(std::move(card)) {
    conn_.Prepare("begin", "BEGIN");
    // FOR UPDATE makes a concurrent transaction on the same card wait at its select until this one
    // commits, instead of failing the compare-and-set later.
    conn_.Prepare("select", Numbered(kSelect) + " FOR UPDATE");
    conn_.Prepare("update", Numbered(kUpdate));
    conn_.Prepare("commit", "COMMIT");
  }

  bool Step() {
    std::string number;
    long rows = 0;
    if (!conn_.Exec("begin", {})) return Abandon();
    std::string next;
    // rows != 1 rejects both a missing counter row and duplicate counter rows.
    if (!conn_.Exec("select", {card_.c_str()}, &number, &rows) || rows != 1 ||
        !NextNumber(number, &next))
      return Abandon();
    if (!conn_.Exec("update", {next.c_str(), card_.c_str(), number.c_str()}, nullptr, &rows) ||
        rows != 1)
      return Abandon();
    return conn_.Exec("commit", {}) || Abandon();
  }

 private:
  bool Abandon() {
    conn_.Plain("ROLLBACK");
    return false;
  }
  PgConn conn_;
  std::string card_;
};

class PgSingleStatement {
 public:
  PgSingleStatement(const std::string& conninfo, std::string card)
      : conn_(conninfo), card_(std::move(card)) {
    // The regex takes the place of NextNumber's check. Its 18-digit limit keeps the bigint +1 from
    // overflowing, and because of RETURNING the result has tuples, so rows counts the advanced
    // rows.
    conn_.Prepare("step",
                  "UPDATE VoucherHistory SET cNumber = CAST(CAST(cNumber AS TEXT)::bigint + 1 "
                  "AS TEXT) WHERE CardNumber = $1 AND cContent IS NULL "
                  "AND CAST(cNumber AS TEXT) ~ '^[0-9]{1,18}$' RETURNING cNumber");
  }
  bool Step() {
    long rows = 0;
    return conn_.Exec("step", {card_.c_str()}, nullptr, &rows) && rows == 1;
  }

 private:
  PgConn conn_;
  std::string card_;
};

template <typename Client>
ClientFactory Clients(std::string target, std::string cardPrefix, bool distinct) {
  // Captures by value, so the factory outlives its arguments. The Client is built inside the
  // factory, on the client's thread, and a constructor that throws passes the exception on to the
  // caller of the factory.
  return [=](int client) -> Request {
    auto c = std::make_shared<Client>(target, ClientCard(cardPrefix, distinct, client));
    // shared_ptr lets the lambda be copied, which std::function requires.
    return [c] { return c->Step(); };
  };
}

class SqliteHolder final : public CounterLockHolder {
 public:
  SqliteHolder(const std::string& file, const std::vector<std::string>& cards) : db_(file) {
    // Updating each row to its own value writes it, so the write lock stays held until the
    // rollback in the destructor. Zero changes means the card has no counter row.
    if (!db_.Run(db_.Prepare("BEGIN IMMEDIATE"))) throw std::runtime_error("cannot begin");
    sqlite3_stmt* update =
        db_.Prepare("UPDATE VoucherHistory SET cNumber = cNumber WHERE CardNumber = ?");
    for (const std::string& card : cards) {
      BindText(update, 1, card);
      if (!db_.Run(update) || sqlite3_changes(db_.get()) == 0)
        throw std::runtime_error("no counter row of " + card);
    }
    rollback_ = db_.Prepare("ROLLBACK");
  }
  // The rollback releases the locks the constructor took.
  ~SqliteHolder() override { db_.Run(rollback_); }

 private:
  SqliteDb db_;
  sqlite3_stmt* rollback_ = nullptr;
};

class PgHolder final : public CounterLockHolder {
 public:
  PgHolder(const std::string& conninfo, const std::vector<std::string>& cards) : conn_(conninfo) {
    // The result of BEGIN is not checked. The rows are locked with FOR UPDATE and then written, so
    // a saving request on them waits until the destructor's ROLLBACK.
    conn_.Plain("BEGIN");
    conn_.Prepare("lock", "SELECT cNumber FROM VoucherHistory WHERE CardNumber = $1 FOR UPDATE");
    conn_.Prepare("touch", "UPDATE VoucherHistory SET cNumber = cNumber WHERE CardNumber = $1");
    for (const std::string& card : cards) {
      long rows = 0;
      if (!conn_.Exec("lock", {card.c_str()}, nullptr, &rows) || rows == 0 ||
          !conn_.Exec("touch", {card.c_str()}))
        throw std::runtime_error("no counter row of " + card);
    }
  }
  ~PgHolder() override { conn_.Plain("ROLLBACK"); }

 private:
  PgConn conn_;
};

}  // namespace

std::string ClientCard(const std::string& prefix, bool distinct, int client) {
  // For prefix "BASE", client 3 gets "BASE3" with distinct keys, and every client gets "BASE0"
  // with a shared key.
  return prefix + std::to_string(distinct ? client : 0);
}

ClientFactory SqliteTransactionClients(std::string file, std::string cardPrefix, bool distinct) {
  return Clients<SqliteTransaction>(std::move(file), std::move(cardPrefix), distinct);
}

ClientFactory PgTransactionClients(std::string conninfo, std::string cardPrefix, bool distinct) {
  return Clients<PgTransaction>(std::move(conninfo), std::move(cardPrefix), distinct);
}

ClientFactory PgSingleStatementClients(std::string conninfo, std::string cardPrefix,
                                       bool distinct) {
  return Clients<PgSingleStatement>(std::move(conninfo), std::move(cardPrefix), distinct);
}

std::unique_ptr<CounterLockHolder> CounterLockHolder::Sqlite(
    const std::string& file, const std::vector<std::string>& cards) {
  return std::make_unique<SqliteHolder>(file, cards);
}

std::unique_ptr<CounterLockHolder> CounterLockHolder::Pg(const std::string& conninfo,
                                                         const std::vector<std::string>& cards) {
  return std::make_unique<PgHolder>(conninfo, cards);
}

int SqliteSynchronous(const std::string& file) {
  SqliteDb db(file);
  sqlite3_stmt* st = db.Prepare("PRAGMA synchronous");
  const int value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_reset(st);
  return value;
}

}  // namespace pqbench
