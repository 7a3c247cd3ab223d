/*
 * Creates an account database and its system database for the engine parsed from the connection
 * string. Both engine paths first check that the target is missing or holds no tables, and refuse
 * with kDatabaseExists otherwise. They then run the account and system scripts, and the sample
 * rows when asked, in one write transaction through Fill. Each path remembers what it created
 * itself (the SQLite file, PQSYSTEM.db or the PostgreSQL database), so a failure removes only
 * those, after pooled connections to them are closed.
 */
#include "schema/account_database.h"

#include <libpq-fe.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/com/error.h"
#include "platform/db/connect_string.h"
#include "platform/db/connection.h"
#include "schema/sample_account.h"
#include "schema/sql_texts.h"

namespace pqschema {

namespace fs = std::filesystem;
using pqdb::Connection;
using pqdb::DbError;

namespace {

// The SQLite path throws this inside its own try block, so a PQSYSTEM.db made a moment earlier is
// removed again before the refusal reaches the caller.
[[noreturn]] void RefuseExisting(const std::string& name) {
  throw pqcom::ComError(kDatabaseExists, "The account database " + name +
                                             " already exists; nothing was changed.");
}

// Reached only when withSample is set, from inside Fill's transaction. For example,
// PQDATA_001_2026 gives account 001 and year 2026, while PQDATA_001 throws, and the rollback then
// undoes the tables as well.
AccountYear SampleAccountOf(const std::string& databaseName) {
  AccountYear a;
  if (!AccountYearFromName(databaseName, &a))
    throw pqcom::ComError(pqcom::err::kInvalidProcedureCall,
                          "The sample account needs a database named PQDATA_<account>_<year>, not " +
                              databaseName + ".");
  return a;
}

// Creates the tables (and the sample) in one transaction on a database known to be empty.
void Fill(Connection& db, const char* accountSql, const char* systemSql, bool withSample) {
  // The scripts and the sample rows commit together or not at all, so a failure midway leaves no
  // partial schema.
  db.BeginTrans(pqdb::TransactionIntent::Write);
  try {
    db.ExecuteScript(accountSql);
    db.ExecuteScript(systemSql);
    if (withSample) WriteSampleAccount(db, SampleAccountOf(db.DatabaseName()));
    db.CommitTrans();
  } catch (...) {
    // Rolls back only while a transaction is still open, and swallows a failing rollback so that
    // the original exception is the one rethrown below.
    if (db.InTransaction()) {
      try {
        db.RollbackTrans();
      } catch (...) {
      }
    }
    throw;
  }
}

// ---- SQLite --------------------------------------------------------------------------

std::string SqlitePath(const std::string& params) {
  std::string path;
  // Tries db=, then dbname=. A params text with no '=' at all is itself the path, for example
  // "data/PQDATA_001_2026.db".
  if (!pqdb::detail::FindSetting(params, "db", &path) &&
      !pqdb::detail::FindSetting(params, "dbname", &path) && params.find('=') == std::string::npos)
    path = params;
  // An in-memory database has no file and no folder for PQSYSTEM.db, so it is refused like an
  // empty path.
  if (path.empty() || path == ":memory:")
    throw pqcom::ComError(pqcom::err::kInvalidProcedureCall,
                          "The connection string names no database file.");
  return path;
}

// Errors go into ec, so this cleanup never throws while it runs inside a catch block.
void RemoveSqliteFiles(const fs::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    fs::remove(file.string() + suffix, ec);
}

void CreateSqlite(const std::string& connectString, const std::string& params, bool withSample) {
  const fs::path file = SqlitePath(params);
  // For DIR/PQDATA_001_2026.db, name is PQDATA_001_2026 and the system file is DIR/PQSYSTEM.db.
  const std::string name = file.stem().string();
  const fs::path system = file.parent_path() / "PQSYSTEM.db";
  std::error_code ec;
  bool created = false;
  // The data layer opens an account only beside an existing system database; the tables
  // come with the account's own (IF NOT EXISTS: the folder's other accounts share them).
  bool systemCreated = false;
  // Creates PQSYSTEM.db only when it is missing and records that it did, so dropSystem never
  // deletes a system database the folder's other accounts share.
  const auto makeSystem = [&] {
    if (fs::exists(system, ec)) return;
    std::ofstream(system, std::ios::binary);
    systemCreated = true;
  };
  const auto dropSystem = [&] {
    // Pooled connections are closed first so no open handle keeps the files in use while they are
    // removed.
    Connection::ClosePooled(connectString);
    if (systemCreated) RemoveSqliteFiles(system);
  };
  // An existing file is accepted only when its main schema has no table, such as an empty file;
  // otherwise the account is refused.
  if (fs::exists(file, ec)) {
    makeSystem();
    try {
      auto db = Connection::Open(connectString);
      const auto tables =
          db->Query("SELECT count(*) AS n FROM main.sqlite_master WHERE type = 'table'");
      if (tables.Field("n").ToLong() > 0) RefuseExisting(name);
    } catch (...) {
      dropSystem();
      throw;
    }
  } else {
    if (!file.parent_path().empty() && !fs::is_directory(file.parent_path(), ec))
      throw pqcom::ComError(pqcom::err::kInvalidProcedureCall,
                            "The folder of the account database " + name + " does not exist.");
    // An empty file is an empty SQLite database; the layer opens only existing files.
    std::ofstream(file, std::ios::binary);
    created = true;
    makeSystem();
  }
  try {
    auto db = Connection::Open(connectString);
    Fill(*db, sql::kSqliteAccount, sql::kSqliteSystem, withSample);
  } catch (...) {
    dropSystem();
    // Only a file this call made is removed; an existing empty file stays.
    if (created) RemoveSqliteFiles(file);
    throw;
  }
}

// ---- PostgreSQL ----------------------------------------------------------------------

struct ConnInfo {
  // Never copied into maintenance; the maintenance string always ends with dbname=postgres
  // instead.
  std::string dbname;
  std::string maintenance;  // the same parameters with dbname=postgres
};

// Puts a backslash before each quote and backslash, then wraps the value in single quotes: a'b
// becomes 'a\'b'.
std::string Quoted(const char* value) {
  std::string r = "'";
  for (const char* p = value; *p; ++p) {
    if (*p == '\'' || *p == '\\') r += '\\';
    r += *p;
  }
  return r + "'";
}

ConnInfo ParseConnInfo(const std::string& params) {
  char* error = nullptr;
  // libpq returns an array ending at a null keyword. On failure it may allocate an error text,
  // which must be freed with PQfreemem.
  PQconninfoOption* options = PQconninfoParse(params.c_str(), &error);
  if (!options) {
    if (error) PQfreemem(error);
    throw DbError(DbError::Kind::Connection, "The connection string cannot be read.");
  }
  ConnInfo info;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (!o->val) continue;
    const std::string key = o->keyword;
    if (key == "dbname") {
      info.dbname = o->val;
      continue;
    }
    // Every other parameter that has a value is kept, quoted. For example, host=db user=u dbname=X
    // yields host='db' user='u' followed by dbname=postgres.
    info.maintenance += key + "=" + Quoted(o->val) + " ";
  }
  info.maintenance = "postgresql://" + info.maintenance + "dbname=postgres";
  PQconninfoFree(options);
  return info;
}

// Counts tables in both the account schema (public) and the system schema (pqsystem).
bool HoldsTables(Connection& db) {
  const auto r = db.Query(
      "SELECT count(*) AS n FROM information_schema.tables "
      "WHERE table_schema IN ('public', 'pqsystem')");
  return r.Field("n").ToLong() > 0;
}

void CreatePostgres(const std::string& connectString, const std::string& params, bool withSample) {
  const ConnInfo info = ParseConnInfo(params);
  if (!pqdb::Dialect::IsValidIdentifier(info.dbname) ||
      info.dbname.find('.') != std::string::npos)
    throw pqcom::ComError(pqcom::err::kInvalidProcedureCall,
                          "The connection string names no valid database name.");
  const std::string quotedName = "\"" + info.dbname + "\"";

  bool created = false;
  std::unique_ptr<Connection> db;
  try {
    db = Connection::Open(connectString);
  } catch (const DbError& e) {
    // A database is created only when the failure is a connection error whose text says it does
    // not exist; any other error propagates unchanged.
    if (e.kind() != DbError::Kind::Connection ||
        e.text().find("does not exist") == std::string::npos)
      throw;
    auto server = Connection::Open(info.maintenance);
    // The name passed the identifier check; quoted, it keeps its letter case, as the
    // connection string's dbname does.
    server->ExecuteScript("CREATE DATABASE " + quotedName + " ENCODING 'UTF8' TEMPLATE template0");
    created = true;
    // Reopened through the original connection string, now that the database exists.
    db = Connection::Open(connectString);
  }
  // A database that already existed is refused if it holds tables; one created just now is known
  // to be empty.
  if (!created && HoldsTables(*db)) RefuseExisting(info.dbname);
  try {
    Fill(*db, sql::kPostgresAccount, sql::kPostgresSystem, withSample);
  } catch (...) {
    // PostgreSQL refuses DROP DATABASE while sessions remain on it, so both this connection and
    // the pooled ones are closed first.
    db.reset();
    if (created) {
      Connection::ClosePooled(connectString);
      try {
        // A failing drop is swallowed so the caller sees the error that made Fill fail.
        Connection::Open(info.maintenance)->ExecuteScript("DROP DATABASE IF EXISTS " + quotedName);
      } catch (...) {
      }
    }
    throw;
  }
}

}  // namespace

void CreateAccountDatabase(const std::string& connectString, bool withSample) {
  const pqdb::detail::ConnectTarget target = pqdb::detail::ParseConnectString(connectString);
  if (target.engine == pqdb::Engine::SQLite)
    CreateSqlite(connectString, target.params, withSample);
  else
    CreatePostgres(connectString, target.params, withSample);
}

}  // namespace pqschema
