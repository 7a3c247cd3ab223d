/*
 * Builds the per-locale string tables from the embedded texts on first use and serves key lookups
 * and marker formatting for the language services. Parse splits lines into a key and an unescaped
 * text. TableFor picks a locale's table without regard to case, falling back to the base locale
 * and then to an empty table. ArgumentTexts turns a variant into the texts that FormatText puts in
 * place of {n} markers.
 */
#include "host/services/StringTable.h"

#include <cstdlib>
#include <utility>

#include "platform/com/dispatch_object.h"

namespace pqhost {

namespace {

// Example: backslash followed by t becomes a tab; an unknown escape such as a backslash followed
// by q stays as both characters, and a lone trailing backslash is copied as is because the end
// check skips the switch.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default:
        // An unknown escape is kept as written, so a stray backslash is not lost.
        out += '\\';
        out += text[i];
    }
  }
  return out;
}

struct LocaleTable {
  std::string locale;
  StringTable table;
};

const std::vector<LocaleTable>& AllTables() {
  // The tables are initialized once, even when the first calls are concurrent, by the language's
  // rule for function-local statics; later calls reuse them.
  static const std::vector<LocaleTable> tables = [] {
    std::vector<LocaleTable> t;
    for (std::size_t i = 0; i < kEmbeddedTableCount; ++i) {
      const EmbeddedTable& e = kEmbeddedTables[i];
      t.push_back({e.locale, StringTable::Parse(std::string_view(e.text, e.size))});
    }
    return t;
  }();
  return tables;
}

const StringTable* FindTable(std::string_view locale) {
  // A linear scan; if two embedded tables share a locale name, the first one wins.
  for (const LocaleTable& t : AllTables())
    if (pqcom::EqualsNoCase(t.locale, locale)) return &t.table;
  return nullptr;
}

}  // namespace

std::string CurrentLocale() {
  const char* locale = std::getenv("PQ_LOCALE");
  // Unset and empty both give the base locale; any other value is returned even when no table
  // exists for it, and TableFor then falls back.
  if (!locale || !*locale) return std::string(kBaseLocale);
  return locale;
}

StringTable StringTable::Parse(std::string_view text) {
  StringTable table;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // When no newline remains, the rest of the text is the last line and the loop ends after it.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::size_t tab = line.find('\t');
    // Lines without a tab, or starting with one (an empty key), are skipped.
    if (tab == std::string_view::npos || tab == 0) continue;
    // emplace does not overwrite, so a repeated key keeps its first text.
    table.texts_.emplace(std::string(line.substr(0, tab)), Unescape(line.substr(tab + 1)));
  }
  return table;
}

const std::string* StringTable::Find(std::string_view key) const {
  auto it = texts_.find(key);
  return it == texts_.end() ? nullptr : &it->second;
}

const StringTable& TableFor(std::string_view locale) {
  if (const StringTable* t = FindTable(locale)) return *t;
  if (const StringTable* base = FindTable(kBaseLocale)) return *base;
  // Reached only when even the base locale has no embedded table; every lookup then returns the
  // key itself.
  static const StringTable empty;
  return empty;
}

std::string LookupText(std::string_view locale, std::string_view key) {
  const std::string* text = TableFor(locale).Find(key);
  return text ? *text : std::string(key);
}

std::string FormatText(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      std::size_t j = i + 1;
      std::size_t index = 0;
      bool overflow = false;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
        // Once the index has passed 100000, the marker is dropped instead of letting the index
        // wrap; the digits are still consumed, so the whole marker disappears from the output.
        if (index > 100000) overflow = true;
        index = index * 10 + static_cast<std::size_t>(text[j] - '0');
        ++j;
      }
      // This needs at least one digit and a closing brace. With args {"a","b"}, "x{1}y{5}z" gives
      // "xbyz": the out-of-range {5} is removed. "{}", "{a}" and an unclosed "{3" are copied as
      // plain text.
      if (j > i + 1 && j < text.size() && text[j] == '}') {
        if (!overflow && index < args.size()) out += args[index];
        i = j;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::vector<std::string> ArgumentTexts(const pqcom::Variant& args) {
  // Deref follows a by-reference variant, so callers may pass the argument array ByRef.
  const pqcom::Variant& v = args.Deref();
  if (v.IsEmpty() || v.IsMissing()) return {};
  std::vector<std::string> texts;
  if (const std::vector<pqcom::Variant>* items = v.GetArray()) {
    for (const pqcom::Variant& item : *items) texts.push_back(item.ToTextOr());
  } else {
    texts.push_back(v.ToTextOr());
  }
  return texts;
}

}  // namespace pqhost
