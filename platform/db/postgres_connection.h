// The PostgreSQL side of a Connection: a SOCI postgresql session. Statements with
// parameters run through SOCI; transaction control, scripts and health checks use the
// session's libpq handle, which tells a committed transaction from one the server rolled
// back and a live session from a dropped one.
#pragma once
#include <memory>
#include <string>

#include "platform/db/connection_impl.h"

namespace pqdb::detail {

// Opens a session with the libpq parameters and sets it up (UTF-8, lock time-out).
// Throws DbError.
std::unique_ptr<Connection::Impl> OpenPostgres(const std::string& connectString,
                                               const std::string& params);

}  // namespace pqdb::detail
