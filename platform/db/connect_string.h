// Reading SOCI connection strings: which engine, and the few settings this layer acts on
// itself. Also the scrubbing that keeps connection strings and passwords out of texts.
#pragma once
#include <string>
#include <string_view>

#include "platform/db/dialect.h"

namespace pqdb::detail {

struct ConnectTarget {
  Engine engine;
  std::string params;  // what follows "sqlite3://" or "postgresql://"
};
// Throws DbError (Connection) for a string that names neither engine.
ConnectTarget ParseConnectString(const std::string& connectString);

// The value of one key=value setting of a SOCI parameter string (values may be quoted
// with ' or "); nothing when absent. For SQLite a string without '=' is the file name.
bool FindSetting(std::string_view params, std::string_view key, std::string* value);

// Whether a PostgreSQL parameter string sets lock_timeout for the session: its setting
// options holds "-c lock_timeout=...", "-clock_timeout=..." or "--lock_timeout=..." (the
// server's own forms; the name in any letter case, '-' for '_').
bool SetsLockTimeout(std::string_view params);

// The text with every occurrence of the connection string, of its parameter part and of
// any password in it replaced by "***".
std::string Scrub(std::string text, const std::string& connectString);

}  // namespace pqdb::detail
