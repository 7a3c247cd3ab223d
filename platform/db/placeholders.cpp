#include "platform/db/placeholders.h"

namespace pqdb::detail {

namespace {

// Walks the statement and calls onParameter at each "?" that is a parameter; every other
// character is handed to onText. Quoted texts ('...' with '' inside), quoted names
// ("..."), line comments and block comments are passed through whole.
template <typename Text, typename Param>
void Scan(std::string_view sql, Text onText, Param onParameter) {
  std::size_t i = 0;
  const std::size_t n = sql.size();
  while (i < n) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      std::size_t j = i + 1;
      while (j < n) {
        if (sql[j] == c) {
          if (j + 1 < n && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      j = j < n ? j + 1 : n;
      onText(sql.substr(i, j - i));
      i = j;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      std::size_t j = sql.find('\n', i);
      j = j == std::string_view::npos ? n : j;
      onText(sql.substr(i, j - i));
      i = j;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      std::size_t j = sql.find("*/", i + 2);
      j = j == std::string_view::npos ? n : j + 2;
      onText(sql.substr(i, j - i));
      i = j;
    } else if (c == '?') {
      onParameter();
      ++i;
    } else {
      onText(sql.substr(i, 1));
      ++i;
    }
  }
}

}  // namespace

std::string ParameterName(int index) { return "p" + std::to_string(index + 1); }

NamedStatement NameParameters(std::string_view sql) {
  NamedStatement r;
  r.sql.reserve(sql.size() + 16);
  Scan(
      sql, [&](std::string_view t) { r.sql.append(t); },
      [&] {
        r.sql += ':';
        r.sql += ParameterName(r.count++);
      });
  return r;
}

int CountParameters(std::string_view sql) {
  int count = 0;
  Scan(sql, [](std::string_view) {}, [&] { ++count; });
  return count;
}

bool HasSecondStatement(std::string_view sql) {
  // Only a ";" outside quotes and comments can end the first statement; the engine's own
  // statements have none, and run on every request.
  if (sql.find(';') == std::string_view::npos) return false;
  bool ended = false, second = false;
  Scan(
      sql,
      [&](std::string_view t) {
        if (t.size() >= 2 && (t.substr(0, 2) == "--" || t.substr(0, 2) == "/*")) return;
        if (t[0] == '\'' || t[0] == '"') {  // a quoted text or name: content, whatever it holds
          second = second || ended;
          return;
        }
        for (char c : t) {
          if (c == ';')
            ended = true;
          else if (ended && c != ' ' && c != '\t' && c != '\n' && c != '\r')
            second = true;
        }
      },
      [&] { second = second || ended; });
  return second;
}

}  // namespace pqdb::detail
