#include "engine/SqlCondition.h"

namespace {

// The characters of a name (letters, digits, underscores, and every byte of a non-ASCII
// character, as both engines read names); a name starts with any of them but a digit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// Whitespace as PostgreSQL reads it between two string constants; the vertical tab is
// whitespace to newer servers and an error to older ones, so counting it can only make
// the check stricter than the server.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Reads the quoted text that starts at text[*pos] (the opening quote) and leaves *pos
// after its closing quote. A doubled quote stands for one; with backslash escapes a
// backslash takes the next character as it is. False when the text ends inside.
bool SkipQuoted(std::string_view text, std::size_t* pos, bool backslashEscapes) {
  const char quote = text[*pos];
  std::size_t i = *pos + 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\0') return false;
    if (backslashEscapes && c == '\\') {
      i += 2;
      continue;
    }
    if (c == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        i += 2;
        continue;
      }
      *pos = i + 1;
      return true;
    }
    ++i;
  }
  return false;
}

// Reads the string constant that starts at text[*pos] (its opening quote). PostgreSQL
// joins a constant with a quoted text that follows it after whitespace holding a line
// break, and reads the second in the first one's mode: after E'...' its backslashes
// escape too. False when the text ends inside.
bool SkipString(std::string_view text, std::size_t* pos, bool backslashEscapes,
                pqdb::Engine engine) {
  for (;;) {
    if (!SkipQuoted(text, pos, backslashEscapes)) return false;
    if (engine != pqdb::Engine::PostgreSQL) return true;
    std::size_t j = *pos;
    bool lineBreak = false;
    for (; j < text.size() && IsSpace(text[j]); ++j)
      lineBreak = lineBreak || text[j] == '\n' || text[j] == '\r';
    if (!lineBreak || j == text.size() || text[j] != '\'') return true;
    *pos = j;
  }
}

// Whether PostgreSQL's driver would find a parameter in the text. It names parameters
// ":name" and looks for them reading quotes without backslash escapes, so that in an
// escape string (E'\'...:x') it may read outside a quote what the server reads inside;
// whatever it takes for a parameter (a ':' but those of "::" and ":=") it replaces. A
// '?' read so would become one too, which the engine's own statements name that way.
bool HasDriverParameter(std::string_view text) {
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '?') {
      return true;
    } else if (c == ':') {
      const char next = i + 1 < text.size() ? text[i + 1] : '\0';
      if (next != ':' && next != '=') return true;
      ++i;
    }
  }
  return false;
}

}  // namespace

bool IsSingleCondition(std::string_view text, pqdb::Engine engine) {
  const bool postgres = engine == pqdb::Engine::PostgreSQL;
  if (postgres && HasDriverParameter(text)) return false;
  int depth = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // A name or keyword is read whole, so that a letter that ends one (typE'...') is
    // told from a prefix of a string constant (E'...').
    if (IsNameStart(c)) {
      const std::size_t start = i;
      while (i < text.size() && IsNameChar(text[i])) ++i;
      const std::string_view word = text.substr(start, i - start);
      const char after = i < text.size() ? text[i] : '\0';
      if (postgres && after == '\'' && (word == "E" || word == "e")) {
        // An escape string: a backslash escapes the next character, the quote included.
        if (!SkipString(text, &i, true, engine)) return false;
      } else if (postgres && after == '&' && (word == "U" || word == "u") &&
                 i + 1 < text.size() && text[i + 1] == '\'') {
        // A string with Unicode escapes: its quotes are those of a plain string.
        ++i;
        if (!SkipString(text, &i, false, engine)) return false;
      }
      // Any other prefix (B, X, N) is followed by a plain string, read as such next.
      continue;
    }
    // A number is read without the letters after it: PostgreSQL before version 15 ends
    // 1E'...' after the 1 and reads E'...' as an escape string, and 1_e'...' after the 1
    // too, where _e is a name (later versions refuse both).
    if (IsDigit(c) || (c == '.' && IsDigit(next))) {
      while (i < text.size() && (IsDigit(text[i]) || text[i] == '.')) ++i;
      continue;
    }
    switch (c) {
      case '\'':
        if (!SkipString(text, &i, false, engine)) return false;
        continue;
      case '"':
        if (!SkipQuoted(text, &i, false)) return false;
        continue;
      case '(':
        ++depth;
        break;
      case ')':
        if (--depth < 0) return false;
        break;
      case '-':
        if (next == '-') return false;
        break;
      case '/':
        if (next == '*') return false;
        break;
      case ':':
      case '@':
      case '#':
        // SQLite's parameter marks (":name", "@name", "#name"); on PostgreSQL '@' and '#'
        // are operators, and its ':' is read above.
        if (!postgres) return false;
        break;
      case ';':
      case '?':
      case '$':
      case '[':
      case ']':
      case '`':
      case '\0':
        return false;
      default:
        break;
    }
    ++i;
  }
  return depth == 0;
}
