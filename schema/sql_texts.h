// The schema's SQL scripts, built into the library from schema/*.sql.
#pragma once

namespace pqschema::sql {

extern const char* const kSqliteAccount;     // account tables, SQLite
extern const char* const kSqliteSystem;      // PQSYSTEM tables, SQLite (attached file)
extern const char* const kPostgresAccount;   // account tables and UDF_GetLocaleID, PostgreSQL
extern const char* const kPostgresSystem;    // PQSYSTEM tables, PostgreSQL (schema pqsystem)
extern const char* const kSampleAccount;     // sample account rows, both engines
extern const char* const kSampleSystem;      // sample PQSYSTEM rows, both engines

}  // namespace pqschema::sql
