#include "platform/db/connect_string.h"

#include <cctype>
#include <utility>
#include <vector>

#include "platform/db/connection.h"

namespace pqdb::detail {

namespace {

constexpr std::string_view kSqlite = "sqlite3://";
constexpr std::string_view kPostgres = "postgresql://";

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

void ReplaceAll(std::string& text, const std::string& what) {
  if (what.empty()) return;
  // Each match becomes *** and the search resumes after it, so text made by a replacement is not
  // searched again; an empty what would match everywhere, hence the early return.
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos)) {
    text.replace(pos, what.size(), "***");
    pos += 3;
  }
}

}  // namespace

ConnectTarget ParseConnectString(const std::string& connectString) {
  // The scheme is compared exactly, case included, and the rest of the string is handed on
  // unparsed.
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
    // A word with no '=' after it is skipped and parsing goes on with the next.
    if (i >= n || params[i] != '=') continue;
    ++i;
    while (i < n && std::isspace(static_cast<unsigned char>(params[i]))) ++i;
    // The values of other settings are skipped, not copied.
    const bool wanted = name == key;
    std::string v;
    // A quoted value runs to the matching quote, a backslash taking the next character as it is:
    // password='a b\'c' gives a b'c. Without a closing quote the value runs to the end.
    if (i < n && (params[i] == '\'' || params[i] == '"')) {
      const char q = params[i++];
      while (i < n && params[i] != q) {
        if (params[i] == '\\' && i + 1 < n) ++i;
        if (wanted) v += params[i];
        ++i;
      }
      if (i < n) ++i;
    } else {
      const std::size_t start = i;
      while (i < n && !std::isspace(static_cast<unsigned char>(params[i]))) ++i;
      if (wanted) v = params.substr(start, i - start);
    }
    // The first setting with that name wins.
    if (wanted) {
      *value = std::move(v);
      return true;
    }
  }
  return false;
}

bool SetsLockTimeout(std::string_view params) {
  std::string options;
  if (!FindSetting(params, "options", &options)) return false;
  const auto isSetting = [](std::string_view assignment) {
    const auto eq = assignment.find('=');
    if (eq == std::string_view::npos) return false;
    std::string name(assignment.substr(0, eq));
    // Names are compared lower-cased with '-' read as '_', so lock-timeout and LOCK_TIMEOUT both
    // count.
    for (char& c : name) c = c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "lock_timeout";
  };
  std::vector<std::string> words;
  std::string word;
  // The added space ends the last word.
  for (char c : options + " ") {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    // The forms accepted are -c lock_timeout=5s, -clock_timeout=5s and --lock-timeout=5s.
    if (w == "-c" && i + 1 < words.size() && isSetting(words[i + 1])) return true;
    if (w.size() > 2 && w.substr(0, 2) == "-c" && isSetting(w.substr(2))) return true;
    if (w.size() > 2 && w.substr(0, 2) == "--" && isSetting(w.substr(2))) return true;
  }
  return false;
}

std::string Scrub(std::string text, const std::string& connectString) {
  std::string password;
  const auto pos = connectString.find("://");
  const std::string params = pos == std::string::npos ? connectString : connectString.substr(pos + 3);
  // The whole string is replaced first, so it is blanked as one piece; then the settings part
  // alone, and last the password value, which replaces nothing when empty.
  ReplaceAll(text, connectString);
  ReplaceAll(text, params);
  if (FindSetting(params, "password", &password)) ReplaceAll(text, password);
  return text;
}

}  // namespace pqdb::detail
