#include "platform/db/postgres_connection.h"

#include <poll.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

#include "platform/db/connect_string.h"
#include "platform/db/placeholders.h"
#include "platform/db/statement_cache.h"

namespace pqdb::detail {

namespace {

constexpr const char* kDefaultLockTimeout = "SET lock_timeout = '10s'";
// "cached plan must not change result type": a kept statement whose table changed shape.
constexpr const char* kResultChanged = "0A000";
constexpr const char* kUniqueViolation = "23505";

void IgnoreNotice(void*, const char*) {}

DbError::Kind KindOfState(const std::string& state) {
  if (state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03")
    return DbError::Kind::Connection;
  if (state.rfind("23", 0) == 0) return DbError::Kind::Constraint;
  if (state == "55P03" || state == "40P01" || state == "40001" || state == "57014")
    return DbError::Kind::LockTimeout;
  return DbError::Kind::Statement;
}

// The first line of a server message, without its severity word.
std::string FirstLine(std::string m) {
  for (const char* prefix : {"ERROR:  ", "FATAL:  "})
    if (m.rfind(prefix, 0) == 0) m.erase(0, std::strlen(prefix));
  const auto nl = m.find('\n');
  if (nl != std::string::npos) m.erase(nl);
  return m;
}

// One parameter value in the form SOCI binds it; kept at a fixed address until the
// statement has run.
struct Bound {
  std::string text;
  int integer = 0;
  long long wide = 0;
  double real = 0;
  std::tm date{};
  soci::indicator ind = soci::i_ok;
};

// A statement kept by its session: prepared once on the server under a name of its own,
// with the values its parameters are read from and the row it fills, at fixed addresses
// because SOCI reads and writes them on every run.
struct Prepared {
  explicit Prepared(soci::session& session) : st(session) {}
  std::deque<Bound> bound;
  soci::row row;
  soci::statement st;  // declared last: gone before what it points to
};

// How each value binds, one letter per parameter: SOCI fixes a parameter's C++ type when
// the statement is prepared, so one text prepared with other types is another entry.
std::string BindingOf(const std::vector<Variant>& params) {
  std::string kinds;
  for (const Variant& p : params) {
    switch (p.Deref().type()) {
      case pqcom::VarType::Empty:
      case pqcom::VarType::Null:
      case pqcom::VarType::Missing: kinds += 'n'; break;
      case pqcom::VarType::Bool:
      case pqcom::VarType::I2:
      case pqcom::VarType::I4: kinds += 'i'; break;
      case pqcom::VarType::I8: kinds += 'w'; break;
      case pqcom::VarType::R8:
      case pqcom::VarType::Currency: kinds += 'r'; break;
      case pqcom::VarType::Date: kinds += 'd'; break;
      case pqcom::VarType::String: kinds += 's'; break;
      default: kinds += '?'; break;
    }
  }
  return kinds;
}

std::string FirstWord(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
  return word;
}

// Whether a text is a plain query or data change, worth keeping prepared. Anything else
// (settings, DDL) runs once.
bool IsKeepable(std::string_view sql) {
  const std::string word = FirstWord(sql);
  return word == "SELECT" || word == "INSERT" || word == "UPDATE" || word == "DELETE" ||
         word == "WITH";
}

// Whether a text that is not kept may change the shape of what kept statements read
// (DDL); the kept ones are then prepared again.
bool ChangesDefinitions(std::string_view sql) {
  const std::string word = FirstWord(sql);
  return word != "SET" && word != "SHOW" && word != "BEGIN" && word != "COMMIT" &&
         word != "ROLLBACK";
}

class PostgresConnection final : public Connection::Impl {
 public:
  PostgresConnection(std::unique_ptr<soci::session> session, std::string connectString)
      : Impl(Engine::PostgreSQL), session_(std::move(session)), connectString_(std::move(connectString)) {
    conn_ = static_cast<soci::postgresql_session_backend*>(session_->get_backend())->conn_;
    PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
  }

  // The session's settings and the server's connection slots, in one round trip. The
  // pool keeps at most half the slots a client may use idle, so that one process's idle
  // sessions leave room for the other clients of the server.
  void Setup(bool lockTimeoutGiven) {
    // The counter's single statements rely on reading committed rows: one that met another
    // on its row waits for it and works on the number it wrote, where a default of
    // repeatable read or serializable (the server's, the database's or the connection's)
    // would fail it instead.
    std::string sql = "SET client_encoding TO 'UTF8'; SET default_transaction_isolation TO "
                      "'read committed'; ";
    if (!lockTimeoutGiven) sql += std::string(kDefaultLockTimeout) + "; ";
    sql += "SELECT current_setting('max_connections')::int - "
           "current_setting('superuser_reserved_connections')::int";
    std::string slots;
    Run(sql, &slots);
    const long n = std::strtol(slots.c_str(), nullptr, 10);
    if (n > 0) mostIdle = static_cast<std::size_t>(n / 2);
  }

  ~PostgresConnection() override {
    // The server forgets a session's prepared statements when the session ends; closing
    // it first spares each kept statement the round trip of its own DEALLOCATE, which
    // then fails at once on the closed handle and is ignored.
    auto* backend = static_cast<soci::postgresql_session_backend*>(session_->get_backend());
    PQfinish(backend->conn_);
    backend->conn_ = nullptr;
    statements_.Clear();
    retired_.clear();
  }

  Recordset Query(std::string_view sql, const std::vector<Variant>& params,
                  std::size_t maxRows) override {
    std::vector<std::vector<Variant>> rows;
    std::vector<std::string> names;
    RunStatement(sql, params, true, [&](Prepared& p) {
      names.clear();
      rows.clear();
      bool got = p.st.execute(true);
      for (std::size_t i = 0; i < p.row.size(); ++i)
        names.push_back(p.row.get_properties(i).get_name());
      while (got && rows.size() < maxRows) {
        rows.push_back(ReadRow(p.row));
        got = p.st.fetch();
      }
    });
    return Recordset(std::move(names), std::move(rows));
  }

  std::int64_t Execute(std::string_view sql, const std::vector<Variant>& params) override {
    std::int64_t changed = 0;
    RunStatement(sql, params, false, [&](Prepared& p) {
      p.st.execute(true);
      changed = p.st.get_affected_rows();
    });
    return changed;
  }

  // A script may change tables under the kept statements.
  void ExecuteScript(std::string_view script) override {
    statements_.Clear();
    Run(std::string(script));
  }

  void Begin(TransactionIntent) override { Run("BEGIN"); }

  // A transaction in which a statement failed can only end in a roll back; the server
  // answers COMMIT with ROLLBACK then, which must not pass for success.
  void Commit() override {
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
      Run("ROLLBACK");
      throw DbError(DbError::Kind::Statement,
                    "The transaction was rolled back because a statement in it failed.");
    }
    const std::string status = Run("COMMIT");
    if (status != "COMMIT")
      throw DbError(DbError::Kind::Statement, "The server rolled the transaction back.");
  }

  void Rollback() override { Run("ROLLBACK"); }

  // The three settings end with the transaction; the time-out is the session's own when
  // that is shorter.
  void RestrictForHostSql(int timeoutMs) override {
    Begin(TransactionIntent::Read);
    Query(
        "SELECT set_config('transaction_read_only', 'on', true),"
        " set_config('standard_conforming_strings', 'on', true),"
        " set_config('statement_timeout', (SELECT CASE WHEN CAST(setting AS INTEGER) > 0 AND"
        " CAST(setting AS INTEGER) < ? THEN setting ELSE ? END FROM pg_settings"
        " WHERE name = 'statement_timeout'), true)",
        {Variant(timeoutMs), Variant(std::to_string(timeoutMs))}, 1);
  }

  bool InTransaction() const override {
    const PGTransactionStatusType s = PQtransactionStatus(conn_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
  }

  // Reads whatever the server sent meanwhile. A server that shut down or ended the
  // session sent its farewell and closed the socket: the first read takes the message
  // (handled as a notice), a later one meets the end of the stream, which turns the
  // status bad. Nothing to read, the usual case, costs one look at the socket rather than
  // the reads. Reads never block here.
  bool Usable() override {
    if (broken) return false;
    pollfd socket{PQsocket(conn_), POLLIN, 0};
    const bool quiet = socket.fd >= 0 && ::poll(&socket, 1, 0) == 0;
    for (int i = 0; !quiet && i < 3 && PQstatus(conn_) == CONNECTION_OK; ++i) {
      if (!PQconsumeInput(conn_)) break;
      PQisBusy(conn_);
    }
    return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
  }

  std::string DatabaseName() const override {
    const char* db = PQdb(conn_);
    return db ? db : "";
  }

  std::vector<std::pair<std::string, std::string>> Properties() const override {
    const char* version = PQparameterStatus(conn_, "server_version");
    return {{"Current Catalog", DatabaseName()},
            {"DBMS Name", "PostgreSQL"},
            {"DBMS Version", version ? version : ""},
            {"Provider Name", "postgresql"}};
  }

 private:
  // The error a failed SOCI call stands for, read before anything else runs on the
  // session; sets the server's error code in *state.
  DbError ErrorOf(const std::exception& e, std::string* state) {
    state->clear();
    if (const auto* pe = dynamic_cast<const soci::postgresql_soci_error*>(&e)) *state = pe->sqlstate();
    std::string message = FirstLine(PQerrorMessage(conn_));
    if (message.empty()) {
      // SOCI's own text adds the statement and the parameter values; keep its first part.
      message = e.what();
      for (const char* cut : {" while ", "\n"}) {
        const auto p = message.find(cut);
        if (p != std::string::npos) message.erase(p);
      }
    }
    return MakeError(*state, message);
  }

  DbError MakeError(const std::string& state, const std::string& message) {
    DbError::Kind kind = KindOfState(state);
    if (PQstatus(conn_) != CONNECTION_OK) kind = DbError::Kind::Connection;
    if (kind == DbError::Kind::Connection) broken = true;
    return DbError(kind, Scrub(message, connectString_), state == kUniqueViolation);
  }

  [[noreturn]] void Throw(const std::string& state, const std::string& message) {
    throw MakeError(state, message);
  }

  // Runs a statement with parameters through `use`. Queries and data changes of a session
  // that stays pooled are prepared once and kept until a run of theirs fails; a kept
  // statement whose result changed shape under it (a table altered since) is prepared
  // again once, outside a transaction, where nothing was lost by the failure.
  template <typename F>
  void RunStatement(std::string_view sql, const std::vector<Variant>& params, bool rows, F&& use) {
    const bool keep = !broken && IsKeepable(sql);
    if (!keep && ChangesDefinitions(sql)) statements_.Clear();
    std::string key;
    if (keep) {
      key = BindingOf(params);
      key += '|';
      key += sql;
    }
    for (int attempt = 0;; ++attempt) {
      const PGTransactionStatusType status = PQtransactionStatus(conn_);
      if (status != PQTRANS_INERROR) retired_.clear();
      const bool idle = status == PQTRANS_IDLE;
      std::unique_ptr<Prepared> once;
      Prepared* p = nullptr;
      bool reused = false;
      try {
        if (keep) p = statements_.Find(key);
        if (p != nullptr) {
          reused = true;
          for (std::size_t i = 0; i < params.size(); ++i) Fill(&p->bound[i], params[i].Deref());
        } else {
          once = Prepare(sql, params, rows, keep);
          p = keep ? statements_.Keep(key, std::move(once)) : once.get();
        }
        use(*p);
        return;
      } catch (const DbError&) {
        throw;
      } catch (const std::exception& e) {
        std::string state;
        DbError error = ErrorOf(e, &state);
        Retire(key);
        if (reused && state == kResultChanged && idle && attempt == 0 && !broken) continue;
        throw error;
      }
    }
  }

  // A kept statement whose run failed is not run again: SOCI then keeps the values of
  // the failed run to itself. Dropping it sends a DEALLOCATE, which a failed transaction
  // would refuse, so it waits until the transaction ended (or the session closes).
  void Retire(const std::string& key) {
    if (auto p = statements_.Take(key)) retired_.push_back(std::move(p));
  }

  std::unique_ptr<Prepared> Prepare(std::string_view sql, const std::vector<Variant>& params,
                                    bool rows, bool keep) {
    auto p = std::make_unique<Prepared>(*session_);
    const std::string text = BindAll(p->st, sql, params, &p->bound);
    if (rows) p->st.exchange(soci::into(p->row));
    p->st.alloc();
    p->st.prepare(text, keep ? soci::details::st_repeatable_query : soci::details::st_one_time_query);
    p->st.define_and_bind();
    return p;
  }

  // Runs statements without parameters through libpq; returns the last one's command
  // status, and sets *value to its first value when it returned a row.
  std::string Run(const std::string& sql, std::string* value = nullptr) {
    PGresult* r = PQexec(conn_, sql.c_str());
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
      const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
      const std::string message =
          FirstLine(r ? PQresultErrorMessage(r) : PQerrorMessage(conn_));
      const std::string s = state ? state : "";
      PQclear(r);
      Throw(s, message);
    }
    std::string command = PQcmdStatus(r);
    if (value != nullptr && status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0)
      *value = PQgetvalue(r, 0, 0);
    PQclear(r);
    return command;
  }

  std::string BindAll(soci::statement& st, std::string_view sql, const std::vector<Variant>& params,
                      std::deque<Bound>* bound) {
    NamedStatement named = NameParameters(sql);
    if (named.count != static_cast<int>(params.size()))
      throw DbError(DbError::Kind::Statement,
                    "The statement has " + std::to_string(named.count) + " parameters but " +
                        std::to_string(params.size()) + " values were given.");
    for (std::size_t i = 0; i < params.size(); ++i) {
      const Variant& v = params[i].Deref();
      const std::string name = ParameterName(static_cast<int>(i));
      Bound& b = bound->emplace_back();
      Fill(&b, v);
      switch (v.type()) {
        case pqcom::VarType::Empty:
        case pqcom::VarType::Null:
        case pqcom::VarType::Missing: st.exchange(soci::use(b.text, b.ind, name)); break;
        case pqcom::VarType::Bool:
        case pqcom::VarType::I2:
        case pqcom::VarType::I4: st.exchange(soci::use(b.integer, name)); break;
        case pqcom::VarType::I8: st.exchange(soci::use(b.wide, name)); break;
        case pqcom::VarType::R8:
        case pqcom::VarType::Currency: st.exchange(soci::use(b.real, name)); break;
        case pqcom::VarType::Date: st.exchange(soci::use(b.date, name)); break;
        case pqcom::VarType::String: st.exchange(soci::use(b.text, name)); break;
        default:
          throw DbError(DbError::Kind::Statement,
                        "Parameter " + std::to_string(i + 1) + " holds a value that cannot be stored.");
      }
    }
    return named.sql;
  }

  // Sets a parameter's value where its statement reads it; the kind of value is the one
  // the statement was bound for.
  static void Fill(Bound* b, const Variant& v) {
    switch (v.type()) {
      case pqcom::VarType::Empty:
      case pqcom::VarType::Null:
      case pqcom::VarType::Missing: b->ind = soci::i_null; break;
      case pqcom::VarType::Bool: b->integer = v.ToBool() ? 1 : 0; break;
      case pqcom::VarType::I2:
      case pqcom::VarType::I4: b->integer = v.ToLong(); break;
      case pqcom::VarType::I8: b->wide = std::stoll(v.ToText()); break;
      case pqcom::VarType::R8:
      case pqcom::VarType::Currency: b->real = v.ToDouble(); break;
      case pqcom::VarType::Date: {
        const pqcom::DateParts p = pqcom::PartsFromDate(v.ToDate());
        b->date = std::tm{};
        b->date.tm_year = p.year - 1900;
        b->date.tm_mon = p.month - 1;
        b->date.tm_mday = p.day;
        b->date.tm_hour = p.hour;
        b->date.tm_min = p.minute;
        b->date.tm_sec = p.second;
        break;
      }
      case pqcom::VarType::String: b->text = *v.GetString(); break;
      default: break;
    }
  }

  static std::vector<Variant> ReadRow(const soci::row& row) {
    std::vector<Variant> values;
    values.reserve(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row.get_indicator(i) == soci::i_null) {
        values.push_back(Variant::Null());
        continue;
      }
      switch (row.get_properties(i).get_data_type()) {
        case soci::dt_integer: values.emplace_back(static_cast<std::int32_t>(row.get<int>(i))); break;
        case soci::dt_long_long: {
          const long long x = row.get<long long>(i);
          if (x >= INT32_MIN && x <= INT32_MAX)
            values.emplace_back(static_cast<std::int32_t>(x));
          else
            values.emplace_back(static_cast<std::int64_t>(x));
          break;
        }
        case soci::dt_unsigned_long_long:
          values.emplace_back(static_cast<std::int64_t>(row.get<unsigned long long>(i)));
          break;
        case soci::dt_double: values.emplace_back(row.get<double>(i)); break;
        case soci::dt_date: {
          const std::tm t = row.get<std::tm>(i);
          pqcom::DateParts p;
          p.year = t.tm_year + 1900;
          p.month = t.tm_mon + 1;
          p.day = t.tm_mday;
          p.hour = t.tm_hour;
          p.minute = t.tm_min;
          p.second = t.tm_sec;
          double d = 0;
          if (pqcom::DateFromParts(p, &d))
            values.push_back(Variant::Date(d));
          else
            values.push_back(Variant::Null());
          break;
        }
        default: values.emplace_back(row.get<std::string>(i)); break;
      }
    }
    return values;
  }

  std::unique_ptr<soci::session> session_;
  std::string connectString_;
  PGconn* conn_ = nullptr;
  // Kept statements by how their values bind and their text; they die with the session.
  StatementCache<Prepared> statements_;
  std::vector<std::unique_ptr<Prepared>> retired_;
};

}  // namespace

std::unique_ptr<Connection::Impl> OpenPostgres(const std::string& connectString,
                                               const std::string& params) {
  std::unique_ptr<soci::session> session;
  try {
    session = std::make_unique<soci::session>(*soci::factory_postgresql(), params);
  } catch (const std::exception& e) {
    std::string message = e.what();
    // SOCI prefixes libpq's reason with a sentence of its own; the reason is what counts.
    const std::string lead = "Cannot establish connection to the database.";
    if (message.rfind(lead, 0) == 0) message.erase(0, lead.size());
    while (!message.empty() && (message.front() == '\n' || message.front() == ' ')) message.erase(0, 1);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    if (message.empty()) message = "Cannot connect to the database server.";
    throw DbError(DbError::Kind::Connection, Scrub(message, connectString));
  }
  auto connection = std::make_unique<PostgresConnection>(std::move(session), connectString);
  try {
    connection->Setup(SetsLockTimeout(params));
  } catch (const DbError& e) {
    throw DbError(DbError::Kind::Connection, e.text());
  }
  return connection;
}

}  // namespace pqdb::detail
