#include "platform/db/postgres_connection.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <deque>

#include "platform/db/connect_string.h"
#include "platform/db/placeholders.h"

namespace pqdb::detail {

namespace {

constexpr const char* kDefaultLockTimeout = "SET lock_timeout = '10s'";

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

class PostgresConnection final : public Connection::Impl {
 public:
  PostgresConnection(std::unique_ptr<soci::session> session, std::string connectString)
      : Impl(Engine::PostgreSQL), session_(std::move(session)), connectString_(std::move(connectString)) {
    conn_ = static_cast<soci::postgresql_session_backend*>(session_->get_backend())->conn_;
    PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
  }

  void Setup(bool lockTimeoutGiven) {
    Run("SET client_encoding TO 'UTF8'");
    if (!lockTimeoutGiven) Run(kDefaultLockTimeout);
  }

  Recordset Query(std::string_view sql, const std::vector<Variant>& params) override {
    std::deque<Bound> bound;
    soci::row row;
    std::vector<std::vector<Variant>> rows;
    std::vector<std::string> names;
    try {
      soci::statement st(*session_);
      const std::string text = BindAll(st, sql, params, &bound);
      st.exchange(soci::into(row));
      st.alloc();
      st.prepare(text, soci::details::st_one_time_query);
      st.define_and_bind();
      bool got = st.execute(true);
      for (std::size_t i = 0; i < row.size(); ++i) names.push_back(row.get_properties(i).get_name());
      while (got) {
        rows.push_back(ReadRow(row));
        got = st.fetch();
      }
    } catch (const DbError&) {
      throw;
    } catch (const std::exception& e) {
      Fail(e);
    }
    return Recordset(std::move(names), std::move(rows));
  }

  std::int64_t Execute(std::string_view sql, const std::vector<Variant>& params) override {
    std::deque<Bound> bound;
    try {
      soci::statement st(*session_);
      const std::string text = BindAll(st, sql, params, &bound);
      st.alloc();
      st.prepare(text, soci::details::st_one_time_query);
      st.define_and_bind();
      st.execute(true);
      return st.get_affected_rows();
    } catch (const DbError&) {
      throw;
    } catch (const std::exception& e) {
      Fail(e);
    }
  }

  void ExecuteScript(std::string_view script) override { Run(std::string(script)); }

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

  bool InTransaction() const override {
    const PGTransactionStatusType s = PQtransactionStatus(conn_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
  }

  // Reads whatever the server sent meanwhile. A server that shut down or ended the
  // session sent its farewell and closed the socket: the first read takes the message
  // (handled as a notice), a later one meets the end of the stream, which turns the
  // status bad. Reads never block here.
  bool Usable() override {
    if (broken) return false;
    for (int i = 0; i < 3 && PQstatus(conn_) == CONNECTION_OK; ++i) {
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
  [[noreturn]] void Fail(const std::exception& e) {
    std::string state;
    if (const auto* pe = dynamic_cast<const soci::postgresql_soci_error*>(&e)) state = pe->sqlstate();
    std::string message = FirstLine(PQerrorMessage(conn_));
    if (message.empty()) {
      // SOCI's own text adds the statement and the parameter values; keep its first part.
      message = e.what();
      for (const char* cut : {" while ", "\n"}) {
        const auto p = message.find(cut);
        if (p != std::string::npos) message.erase(p);
      }
    }
    Throw(state, message);
  }

  [[noreturn]] void Throw(const std::string& state, const std::string& message) {
    DbError::Kind kind = KindOfState(state);
    if (PQstatus(conn_) != CONNECTION_OK) kind = DbError::Kind::Connection;
    if (kind == DbError::Kind::Connection) broken = true;
    throw DbError(kind, Scrub(message, connectString_));
  }

  // Runs a statement without parameters through libpq; returns its command status.
  std::string Run(const std::string& sql) {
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
      switch (v.type()) {
        case pqcom::VarType::Empty:
        case pqcom::VarType::Null:
        case pqcom::VarType::Missing:
          b.ind = soci::i_null;
          st.exchange(soci::use(b.text, b.ind, name));
          break;
        case pqcom::VarType::Bool:
          b.integer = v.ToBool() ? 1 : 0;
          st.exchange(soci::use(b.integer, name));
          break;
        case pqcom::VarType::I2:
        case pqcom::VarType::I4:
          b.integer = v.ToLong();
          st.exchange(soci::use(b.integer, name));
          break;
        case pqcom::VarType::I8:
          b.wide = std::stoll(v.ToText());
          st.exchange(soci::use(b.wide, name));
          break;
        case pqcom::VarType::R8:
        case pqcom::VarType::Currency:
          b.real = v.ToDouble();
          st.exchange(soci::use(b.real, name));
          break;
        case pqcom::VarType::Date: {
          const pqcom::DateParts p = pqcom::PartsFromDate(v.ToDate());
          b.date.tm_year = p.year - 1900;
          b.date.tm_mon = p.month - 1;
          b.date.tm_mday = p.day;
          b.date.tm_hour = p.hour;
          b.date.tm_min = p.minute;
          b.date.tm_sec = p.second;
          st.exchange(soci::use(b.date, name));
          break;
        }
        case pqcom::VarType::String:
          b.text = *v.GetString();
          st.exchange(soci::use(b.text, name));
          break;
        default:
          throw DbError(DbError::Kind::Statement,
                        "Parameter " + std::to_string(i + 1) + " holds a value that cannot be stored.");
      }
    }
    return named.sql;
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
