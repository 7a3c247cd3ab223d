#include "platform/db/connect_string.h"

#include <cctype>
#include <vector>

#include "platform/db/connection.h"

namespace pqdb::detail {

namespace {

constexpr std::string_view kSqlite = "sqlite3://";
constexpr std::string_view kPostgres = "postgresql://";

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

void ReplaceAll(std::string& text, const std::string& what) {
  if (what.empty()) return;
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos)) {
    text.replace(pos, what.size(), "***");
    pos += 3;
  }
}

}  // namespace

ConnectTarget ParseConnectString(const std::string& connectString) {
  if (StartsWith(connectString, kSqlite))
    return {Engine::SQLite, connectString.substr(kSqlite.size())};
  if (StartsWith(connectString, kPostgres))
    return {Engine::PostgreSQL, connectString.substr(kPostgres.size())};
  throw DbError(DbError::Kind::Connection,
                "The connection string names no known database engine (sqlite3:// or "
                "postgresql://).");
}

bool FindSetting(std::string_view params, std::string_view key, std::string* value) {
  std::size_t i = 0;
  const std::size_t n = params.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(params[i]))) ++i;
    std::size_t k = i;
    while (i < n && params[i] != '=' && !std::isspace(static_cast<unsigned char>(params[i]))) ++i;
    std::string_view name = params.substr(k, i - k);
    while (i < n && std::isspace(static_cast<unsigned char>(params[i]))) ++i;
    if (i >= n || params[i] != '=') continue;
    ++i;
    while (i < n && std::isspace(static_cast<unsigned char>(params[i]))) ++i;
    std::string v;
    if (i < n && (params[i] == '\'' || params[i] == '"')) {
      const char q = params[i++];
      while (i < n && params[i] != q) {
        if (params[i] == '\\' && i + 1 < n) ++i;
        v += params[i++];
      }
      if (i < n) ++i;
    } else {
      while (i < n && !std::isspace(static_cast<unsigned char>(params[i]))) v += params[i++];
    }
    if (name == key) {
      *value = v;
      return true;
    }
  }
  return false;
}

std::string Scrub(std::string text, const std::string& connectString) {
  std::string password;
  const auto pos = connectString.find("://");
  const std::string params = pos == std::string::npos ? connectString : connectString.substr(pos + 3);
  ReplaceAll(text, connectString);
  ReplaceAll(text, params);
  if (FindSetting(params, "password", &password)) ReplaceAll(text, password);
  return text;
}

}  // namespace pqdb::detail
