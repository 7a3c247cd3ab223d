// A fresh account database for one test, on either engine: the schema of every account
// and PQSYSTEM table, and the sample account when asked. The database is built from a
// template made once per test process, so each new account costs a file copy (SQLite) or
// a CREATE DATABASE ... TEMPLATE (PostgreSQL). It is removed when the object goes.
#pragma once
#include <memory>
#include <string>

#include "platform/db/connection.h"

namespace pqtest {

class FreshAccount {
 public:
  // Creates the account database `name` (PQDATA_<account>_<year>) for the engine. For
  // PostgreSQL it starts the process's server on first use and throws
  // std::runtime_error when that fails.
  explicit FreshAccount(pqdb::Engine engine, bool withSample = true,
                        std::string name = "PQDATA_001_2026");
  ~FreshAccount();
  FreshAccount(const FreshAccount&) = delete;
  FreshAccount& operator=(const FreshAccount&) = delete;

  pqdb::Engine engine() const { return engine_; }
  // The account's connection string, as a host would hand it to the component.
  const std::string& connectString() const { return connectString_; }
  // SQLite: the folder that holds the account file and PQSYSTEM.db; "" for PostgreSQL.
  const std::string& folder() const { return folder_; }
  std::unique_ptr<pqdb::Connection> Open() const { return pqdb::Connection::Open(connectString_); }

 private:
  pqdb::Engine engine_;
  std::string name_;
  std::string connectString_;
  std::string folder_;
};

}  // namespace pqtest
