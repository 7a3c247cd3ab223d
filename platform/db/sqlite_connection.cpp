#include "platform/db/sqlite_connection.h"

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/db/connect_string.h"
#include "platform/db/statement_cache.h"

namespace pqdb::detail {

using namespace sqlite_api;
namespace fs = std::filesystem;

namespace {

constexpr int kDefaultBusyMs = 10000;
// Steps of a statement's program between two looks at the clock under a time-out.
constexpr int kProgressSteps = 1000;
constexpr const char* kSystemFile = "PQSYSTEM.db";

DbError::Kind KindOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_INTERRUPT: return DbError::Kind::LockTimeout;
    case SQLITE_CONSTRAINT: return DbError::Kind::Constraint;
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_FULL: return DbError::Kind::Connection;
    default: return DbError::Kind::Statement;
  }
}

std::string IsoText(double date) {
  const pqcom::DateParts p = pqcom::PartsFromDate(date);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return buf;
}

// "YYYY-MM-DD", optionally followed by a blank or T and "HH:MM[:SS[.fff]]".
bool ParseIsoDate(const char* text, double* date) {
  pqcom::DateParts p;
  char sep = 0;
  int consumed = 0;
  int n = std::sscanf(text, "%4d-%2d-%2d%n%c%2d:%2d:%2d", &p.year, &p.month, &p.day, &consumed,
                      &sep, &p.hour, &p.minute, &p.second);
  if (n < 3) return false;
  if (n == 3 && text[consumed] != '\0') return false;
  if (n > 3 && sep != ' ' && sep != 'T') return false;
  if (n == 4 || n == 5) return false;
  return pqcom::DateFromParts(p, date);
}

bool IsDateDeclared(const char* decl) {
  if (!decl) return false;
  std::string d(decl);
  for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return d.find("DATE") != std::string::npos || d.find("TIME") != std::string::npos;
}

// UDF_GetLocaleID(): the account's locale id (AccInformation AA/cLocaleID), or the
// default. A function of the application, because SQLite has no stored functions; it
// reads through the same connection.
void GetLocaleId(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3* db = sqlite3_context_db_handle(ctx);
  std::string value;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT cValue FROM main.AccInformation WHERE cSysID = 'AA' AND "
                         "cName = 'cLocaleID' LIMIT 1",
                         -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    if (const unsigned char* t = sqlite3_column_text(st, 0)) value = reinterpret_cast<const char*>(t);
  }
  sqlite3_finalize(st);
  const bool blank = value.find_first_not_of(' ') == std::string::npos;
  if (blank) value = kDefaultLocaleId;
  sqlite3_result_text(ctx, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

// A statement of the connection's cache in use: reset when the use ends, so that it
// holds no read transaction and no values between uses.
class Statement {
 public:
  Statement() = default;
  ~Statement() {
    if (st_ != nullptr) {
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void Use(sqlite3_stmt* st) { st_ = st; }
  sqlite3_stmt* get() const { return st_; }

 private:
  sqlite3_stmt* st_ = nullptr;
};

struct Finalize {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Statements = StatementCache<sqlite3_stmt, Finalize>;

class SqliteConnection final : public Connection::Impl {
 public:
  SqliteConnection(std::unique_ptr<soci::session> session, std::string connectString)
      : Impl(Engine::SQLite), session_(std::move(session)), connectString_(std::move(connectString)) {
    db_ = static_cast<soci::sqlite3_session_backend*>(session_->get_backend())->conn_;
  }

  void Setup(bool timeoutGiven, bool accountOnly) {
    if (!timeoutGiven) sqlite3_busy_timeout(db_, kDefaultBusyMs);
    sqlite3_extended_result_codes(db_, 1);
    // A double-quoted name is a name, never a text: a quoted column that does not exist
    // must fail the statement, as it does on PostgreSQL, not read as a string constant.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    RunPlain("PRAGMA journal_mode=WAL");
    const char* main = sqlite3_db_filename(db_, "main");
    if (main && *main && !accountOnly) {
      const fs::path system = fs::path(main).parent_path() / kSystemFile;
      Execute("ATTACH DATABASE ? AS PQSYSTEM", {Variant(system.string())});
      RunPlain("PRAGMA PQSYSTEM.journal_mode=WAL");
    }
    if (sqlite3_create_function_v2(db_, "UDF_GetLocaleID", 0, SQLITE_UTF8, nullptr, GetLocaleId,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail(sqlite3_extended_errcode(db_));
  }

  Recordset Query(std::string_view sql, const std::vector<Variant>& params,
                  std::size_t maxRows) override {
    Statement st;
    Prepare(sql, params, &st);
    const int columns = sqlite3_column_count(st.get());
    std::vector<std::string> names;
    std::vector<bool> dated;
    for (int i = 0; i < columns; ++i) {
      const char* name = sqlite3_column_name(st.get(), i);
      names.emplace_back(name ? name : "");
      dated.push_back(IsDateDeclared(sqlite3_column_decltype(st.get(), i)));
    }
    std::vector<std::vector<Variant>> rows;
    while (rows.size() < maxRows) {
      const int rc = sqlite3_step(st.get());
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail(rc);
      std::vector<Variant> row;
      row.reserve(columns);
      for (int i = 0; i < columns; ++i) row.push_back(ReadValue(st.get(), i, dated[i]));
      rows.push_back(std::move(row));
    }
    return Recordset(std::move(names), std::move(rows));
  }

  std::int64_t Execute(std::string_view sql, const std::vector<Variant>& params) override {
    Statement st;
    Prepare(sql, params, &st);
    const sqlite3_int64 before = sqlite3_total_changes64(db_);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) Fail(rc);
    return static_cast<std::int64_t>(sqlite3_total_changes64(db_) - before);
  }

  void ExecuteScript(std::string_view script) override {
    char* message = nullptr;
    const std::string text(script);
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    const std::string m = message ? message : "";
    sqlite3_free(message);
    if (rc != SQLITE_OK) Fail(rc, m);
  }

  void Begin(TransactionIntent intent) override {
    RunPlain(intent == TransactionIntent::Write ? "BEGIN IMMEDIATE" : "BEGIN");
  }
  void Commit() override { RunPlain("COMMIT"); }
  void Rollback() override { RunPlain("ROLLBACK"); }
  bool InTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }

  // SQLite has no statement time-out of its own: a progress handler, called every
  // kProgressSteps steps of the statement's program, interrupts it once it has run
  // longer than the time-out. A single step can allocate no more than the length limit,
  // so none can hold it up long.
  void RestrictForHostSql(int timeoutMs) override {
    RunPlain("PRAGMA query_only = 1");
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, Connection::kHostSqlMaxLength);
    statementTimeout_ = std::chrono::milliseconds(timeoutMs);
    sqlite3_progress_handler(db_, kProgressSteps, &SqliteConnection::PastDeadline, this);
  }
  bool Usable() override { return !broken && sqlite3_get_autocommit(db_) != 0; }

  std::string DatabaseName() const override {
    const char* main = sqlite3_db_filename(db_, "main");
    if (!main || !*main) return {};
    return fs::path(main).stem().string();
  }

  std::vector<std::pair<std::string, std::string>> Properties() const override {
    return {{"Current Catalog", DatabaseName()},
            {"DBMS Name", "SQLite"},
            {"DBMS Version", sqlite3_libversion()},
            {"Provider Name", "sqlite3"}};
  }

 private:
  [[noreturn]] void Fail(int rc, std::string message = {}) {
    if (message.empty()) message = sqlite3_errmsg(db_);
    const DbError::Kind kind = KindOf(rc);
    if (kind == DbError::Kind::Connection) broken = true;
    throw DbError(kind, Scrub(message, connectString_),
                  rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY);
  }

  void RunPlain(const char* sql) { Execute(sql, {}); }

  static int PastDeadline(void* self) {
    return std::chrono::steady_clock::now() >= static_cast<SqliteConnection*>(self)->deadline_;
  }

  void Prepare(std::string_view sql, const std::vector<Variant>& params, Statement* st) {
    // Every statement has the whole time-out: it starts when the statement is prepared.
    if (statementTimeout_) deadline_ = std::chrono::steady_clock::now() + *statementTimeout_;
    sqlite3_stmt* cached = statements_.Find(sql);
    if (cached == nullptr) {
      const char* tail = nullptr;
      const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &cached, &tail);
      if (rc != SQLITE_OK) Fail(rc);
      if (!cached) throw DbError(DbError::Kind::Statement, "The statement is empty.");
      Statements::Owned owned(cached);
      for (const char* p = tail; p && p < sql.data() + sql.size(); ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';')
          throw DbError(DbError::Kind::Statement,
                        "Only one statement can run at a time; use ExecuteScript for a script.");
      statements_.Keep(sql, std::move(owned));
    }
    st->Use(cached);
    const int expected = sqlite3_bind_parameter_count(st->get());
    if (expected != static_cast<int>(params.size()))
      throw DbError(DbError::Kind::Statement,
                    "The statement has " + std::to_string(expected) + " parameters but " +
                        std::to_string(params.size()) + " values were given.");
    for (int i = 0; i < expected; ++i) Bind(st->get(), i + 1, params[static_cast<std::size_t>(i)]);
  }

  void Bind(sqlite3_stmt* st, int pos, const Variant& value) {
    const Variant& v = value.Deref();
    int rc = SQLITE_OK;
    switch (v.type()) {
      case pqcom::VarType::Empty:
      case pqcom::VarType::Null:
      case pqcom::VarType::Missing: rc = sqlite3_bind_null(st, pos); break;
      case pqcom::VarType::Bool: rc = sqlite3_bind_int(st, pos, v.ToBool() ? 1 : 0); break;
      case pqcom::VarType::I2:
      case pqcom::VarType::I4: rc = sqlite3_bind_int(st, pos, v.ToLong()); break;
      case pqcom::VarType::I8: {
        std::int64_t x = 0;
        // I8 has no typed accessor; its text is exact.
        x = std::stoll(v.ToText());
        rc = sqlite3_bind_int64(st, pos, x);
        break;
      }
      case pqcom::VarType::R8:
      case pqcom::VarType::Currency: rc = sqlite3_bind_double(st, pos, v.ToDouble()); break;
      case pqcom::VarType::Date: {
        const std::string t = IsoText(v.ToDate());
        rc = sqlite3_bind_text(st, pos, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
      }
      case pqcom::VarType::String: {
        const std::string& s = *v.GetString();
        rc = sqlite3_bind_text(st, pos, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
      }
      case pqcom::VarType::Bytes: {
        const auto& b = *v.GetBytes();
        rc = sqlite3_bind_blob(st, pos, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
      }
      default:
        throw DbError(DbError::Kind::Statement,
                      "Parameter " + std::to_string(pos) + " holds a value that cannot be stored.");
    }
    if (rc != SQLITE_OK) Fail(rc);
  }

  static Variant ReadValue(sqlite3_stmt* st, int i, bool dated) {
    switch (sqlite3_column_type(st, i)) {
      case SQLITE_NULL: return Variant::Null();
      case SQLITE_INTEGER: {
        const sqlite3_int64 x = sqlite3_column_int64(st, i);
        if (x >= INT32_MIN && x <= INT32_MAX) return Variant(static_cast<std::int32_t>(x));
        return Variant(static_cast<std::int64_t>(x));
      }
      case SQLITE_FLOAT: return Variant(sqlite3_column_double(st, i));
      case SQLITE_BLOB: {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, i));
        const int n = sqlite3_column_bytes(st, i);
        return Variant::Bytes(std::vector<std::uint8_t>(p, p + n));
      }
      default: {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        const int n = sqlite3_column_bytes(st, i);
        double date;
        if (dated && t && ParseIsoDate(t, &date)) return Variant::Date(date);
        return Variant(std::string(t ? t : "", static_cast<std::size_t>(n)));
      }
    }
  }

  std::unique_ptr<soci::session> session_;
  std::string connectString_;
  sqlite3* db_ = nullptr;
  // Set by RestrictForHostSql: each statement's time-out, and the moment the running one
  // is past it.
  std::optional<std::chrono::milliseconds> statementTimeout_;
  std::chrono::steady_clock::time_point deadline_;
  // Declared after the session: its statements are finalized before the session closes.
  Statements statements_;
};

}  // namespace

std::chrono::milliseconds SqliteLockWait(const std::string& params) {
  std::string timeout;
  if (!FindSetting(params, "timeout", &timeout)) return std::chrono::milliseconds(kDefaultBusyMs);
  // Read as a stream reads an int: blanks, a sign and the digits before anything else; 0
  // when there are none, the nearest bound on overflow. SQLite takes the wait in
  // milliseconds as an int; a longer one than that holds is no wait it keeps.
  const long seconds = std::strtol(timeout.c_str(), nullptr, 10);
  return std::chrono::seconds(std::clamp<long>(seconds, 0, INT_MAX / 1000));
}

std::unique_ptr<Connection::Impl> OpenSqlite(const std::string& connectString,
                                             const std::string& params, bool accountOnly) {
  std::string path;
  if (!FindSetting(params, "db", &path) && !FindSetting(params, "dbname", &path) &&
      params.find('=') == std::string::npos)
    path = params;
  if (path.empty())
    throw DbError(DbError::Kind::Connection, "The connection string names no database file.");
  if (path != ":memory:") {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
      throw DbError(DbError::Kind::Connection,
                    "The account database " + fs::path(path).stem().string() + " does not exist.");
    // ATTACH would make an empty one, and an account without its system database reads
    // no periods, users or accounts: a fault to report, not to paper over. Checked for
    // every connection, so that an account's connections all fail or work alike.
    if (!fs::is_regular_file(fs::path(path).parent_path() / kSystemFile, ec))
      throw DbError(DbError::Kind::Connection,
                    "The system database PQSYSTEM of the account database " +
                        fs::path(path).stem().string() + " does not exist.");
  }
  std::string timeout;
  const bool timeoutGiven = FindSetting(params, "timeout", &timeout);
  std::unique_ptr<soci::session> session;
  try {
    session = std::make_unique<soci::session>(*soci::factory_sqlite3(), params);
  } catch (const std::exception& e) {
    throw DbError(DbError::Kind::Connection, Scrub(e.what(), connectString));
  }
  auto connection = std::make_unique<SqliteConnection>(std::move(session), connectString);
  try {
    connection->Setup(timeoutGiven, accountOnly);
  } catch (const DbError& e) {
    throw DbError(DbError::Kind::Connection, e.text());
  }
  return connection;
}

}  // namespace pqdb::detail
