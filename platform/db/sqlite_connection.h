// The SQLite side of a Connection: a SOCI sqlite3 session whose statements run through
// its native handle, so that every value keeps the type SQLite stored it with (SOCI's
// own reading types a column by its declared type and reads computed columns as text).
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/db/connection_impl.h"

namespace pqdb::detail {

// Opens the account file named by the parameters, attaches PQSYSTEM.db from the same
// folder as PQSYSTEM unless accountOnly, and sets the session up. Both files must exist.
// Throws DbError.
std::unique_ptr<Connection::Impl> OpenSqlite(const std::string& connectString,
                                             const std::string& params, bool accountOnly);

// How long a session of these parameters waits for a lock: their "timeout" in seconds
// (as SOCI reads it; 0 when it is no number; at most the 24 days an int of milliseconds
// holds), 10 s when they set none.
std::chrono::milliseconds SqliteLockWait(const std::string& params);

// The locale id that UDF_GetLocaleID() gives when the account sets none.
inline constexpr const char* kDefaultLocaleId = "zh-cn";

}  // namespace pqdb::detail
