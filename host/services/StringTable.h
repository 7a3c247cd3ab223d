// The texts behind the localized keys: one string table per locale, embedded in the
// library at build time from host/strings/<locale>.txt.
//
// Table format: one "key<TAB>text" a line; lines starting with # and blank lines are
// skipped. In a text, \n, \r, \t and \\ stand for a line feed, a carriage return, a tab
// and a backslash, and {0}, {1}, ... mark where the formatter puts its arguments.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"

namespace pqhost {

// The base language: its table holds every key, and a locale without a table of its own
// reads this one.
inline constexpr std::string_view kBaseLocale = "zh-cn";

// The tables as the build embedded them (locale = file name without extension).
struct EmbeddedTable {
  const char* locale;
  const char* text;
  std::size_t size;
};
extern const EmbeddedTable kEmbeddedTables[];
extern const std::size_t kEmbeddedTableCount;

// The locale the language service reports: the environment variable PQ_LOCALE as it
// stands, or "zh-cn" when it is unset or empty. Read on every call.
std::string CurrentLocale();

class StringTable {
 public:
  // Reads a table's text. A key given twice keeps its first text.
  static StringTable Parse(std::string_view text);

  // The text of the key (keys compare exactly); nullptr when the table lacks it.
  const std::string* Find(std::string_view key) const;
  std::size_t size() const { return texts_.size(); }

 private:
  std::map<std::string, std::string, std::less<>> texts_;
};

// The table of the locale (locales compare without regard to ASCII case), or the
// base-language table when the locale has none. Tables are read once per process.
const StringTable& TableFor(std::string_view locale);

// The text of the key in the locale's table; the key itself when the table lacks it.
std::string LookupText(std::string_view locale, std::string_view key);

// The text with each "{n}" (n a decimal index) replaced by args[n], or by the empty text
// when there is no such argument. Every other character, other braces included, stays.
std::string FormatText(std::string_view text, const std::vector<std::string>& args);

// The formatter's arguments as texts: the items of an array, or a single value as one
// argument; none for Empty or Missing. Null and values without a text form give "".
std::vector<std::string> ArgumentTexts(const pqcom::Variant& args);

}  // namespace pqhost
