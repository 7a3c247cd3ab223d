#include "tests/support/fresh_account.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

#include "schema/account_database.h"
#include "tests/support/pg_server.h"
#include "tests/support/process.h"

namespace pqtest {

namespace fs = std::filesystem;

namespace {

std::mutex gMutex;
std::string gSqliteTemplates;                      // folder of the SQLite templates
std::map<std::string, std::string> gTemplates;     // (name, sample) -> template

std::string Key(const std::string& name, bool withSample) {
  return name + (withSample ? "/sample" : "/empty");
}

void RemoveSqliteTemplates() { RemoveTree(gSqliteTemplates); }

// The folder holding PQDATA_...db and PQSYSTEM.db, made once per name and kind.
std::string SqliteTemplate(const std::string& name, bool withSample) {
  std::lock_guard<std::mutex> lock(gMutex);
  const std::string key = Key(name, withSample);
  if (auto it = gTemplates.find(key); it != gTemplates.end()) return it->second;
  if (gSqliteTemplates.empty()) {
    gSqliteTemplates = MakeTempDir("pqtest-tpl-");
    if (gSqliteTemplates.empty()) throw std::runtime_error("cannot create a temporary folder");
    std::atexit(&RemoveSqliteTemplates);
  }
  const fs::path folder = fs::path(gSqliteTemplates) / std::to_string(gTemplates.size());
  fs::create_directories(folder);
  const std::string cs = "sqlite3://db=" + (folder / (name + ".db")).string();
  pqschema::CreateAccountDatabase(cs, withSample);
  // Closing the last session checkpoints the journal into the files, which can then be
  // copied on their own.
  pqdb::Connection::ClosePooled(cs);
  gTemplates[key] = folder.string();
  return folder.string();
}

std::string Quote(const std::string& name) {
  if (!pqdb::Dialect::IsValidIdentifier(name) || name.find('.') != std::string::npos)
    throw std::invalid_argument("not a database name: " + name);
  return "\"" + name + "\"";
}

std::string PostgresTemplate(PostgresServer& server, const std::string& name, bool withSample) {
  std::lock_guard<std::mutex> lock(gMutex);
  const std::string key = "pg:" + Key(name, withSample);
  if (auto it = gTemplates.find(key); it != gTemplates.end()) return it->second;
  // The suffix keeps PQDATA_<account>_<year> readable, so the sample gets the same
  // account and year as the database made from it.
  const std::string tpl = name + (withSample ? "_tpls" : "_tple");
  const std::string cs = server.ConnectString(tpl);
  pqschema::CreateAccountDatabase(cs, withSample);
  // A template must have no sessions when it is copied.
  pqdb::Connection::ClosePooled(cs);
  gTemplates[key] = tpl;
  return tpl;
}

}  // namespace

FreshAccount::FreshAccount(pqdb::Engine engine, bool withSample, std::string name)
    : engine_(engine), name_(std::move(name)) {
  if (engine_ == pqdb::Engine::SQLite) {
    const fs::path source = SqliteTemplate(name_, withSample);
    folder_ = MakeTempDir("pqtest-acc-");
    if (folder_.empty()) throw std::runtime_error("cannot create a temporary folder");
    fs::copy_file(source / (name_ + ".db"), fs::path(folder_) / (name_ + ".db"));
    fs::copy_file(source / "PQSYSTEM.db", fs::path(folder_) / "PQSYSTEM.db");
    connectString_ = "sqlite3://db=" + (fs::path(folder_) / (name_ + ".db")).string();
    return;
  }
  PostgresServer& server = PostgresServer::Instance();
  const std::string tpl = PostgresTemplate(server, name_, withSample);
  connectString_ = server.ConnectString(name_);
  auto admin = pqdb::Connection::Open(server.ConnectString("postgres"));
  admin->ExecuteScript("DROP DATABASE IF EXISTS " + Quote(name_) + " WITH (FORCE)");
  // Copying the files is several times faster than the logged copy for a small template.
  admin->ExecuteScript("CREATE DATABASE " + Quote(name_) + " TEMPLATE " + Quote(tpl) +
                       " STRATEGY FILE_COPY");
}

FreshAccount::~FreshAccount() {
  pqdb::Connection::ClosePooled(connectString_);
  if (engine_ == pqdb::Engine::SQLite) {
    RemoveTree(folder_);
    return;
  }
  try {
    auto admin = pqdb::Connection::Open(PostgresServer::Instance().ConnectString("postgres"));
    admin->ExecuteScript("DROP DATABASE IF EXISTS " + Quote(name_) + " WITH (FORCE)");
  } catch (...) {
    // The server may be down (a test stopped it); the next account drops the database.
  }
}

}  // namespace pqtest
