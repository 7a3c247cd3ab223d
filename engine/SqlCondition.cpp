#include "engine/SqlCondition.h"

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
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

}  // namespace

bool IsSingleCondition(std::string_view text, pqdb::Engine engine) {
  int depth = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (c) {
      case '\'': {
        // PostgreSQL's escape strings: E'...' where the E is a word of its own.
        const bool escapeString = engine == pqdb::Engine::PostgreSQL && i > 0 &&
                                  (text[i - 1] == 'E' || text[i - 1] == 'e') &&
                                  (i == 1 || !IsNameChar(text[i - 2]));
        if (!SkipQuoted(text, &i, escapeString)) return false;
        continue;
      }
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
