// Creating an account database: the account tables, the system database PQSYSTEM and,
// when asked, the sample account's data, for the engine the connection string names.
#pragma once
#include <cstdint>
#include <string>

namespace pqschema {

// The error number of a refusal because the database already exists.
constexpr std::int32_t kDatabaseExists = 58;

// Creates the account database of the connection string with its PQSYSTEM.
// - SQLite ("sqlite3://db=DIR/PQDATA_<account>_<year>.db"): creates the file, and
//   PQSYSTEM.db in DIR when missing (an existing one, shared by the folder's accounts, is
//   kept and completed).
// - PostgreSQL ("postgresql://dbname=PQDATA_<account>_<year> ..."): creates the database
//   (through the server's "postgres" database) unless it exists empty, with PQSYSTEM as
//   its schema pqsystem.
// withSample adds the sample account; its account id and year are read from the
// database name (PQDATA_<account>_<year>[_...]), which must have that form then.
// An existing database that holds any table is refused with pqcom::ComError
// kDatabaseExists and is not touched. Any other failure raises the database error and
// leaves nothing behind of what was begun.
void CreateAccountDatabase(const std::string& connectString, bool withSample);

}  // namespace pqschema
