#include "engine/DateRule.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "platform/com/dispatch.h"  // completes the types a Variant holds

namespace {

// Reads 1..maxDigits decimal digits at *pos; false when there is none.
bool ReadNumber(const std::string& s, size_t* pos, size_t maxDigits, int* out) {
  size_t start = *pos;
  int value = 0;
  while (*pos < s.size() && *pos - start < maxDigits &&
         std::isdigit(static_cast<unsigned char>(s[*pos]))) {
    value = value * 10 + (s[*pos] - '0');
    ++*pos;
  }
  if (*pos == start) return false;
  *out = value;
  return true;
}

// Reads "H[H]:M[M][:S[S]]" after leading blanks into the time fields of *p; whatever
// follows is left. False, with *p possibly changed, when there is no such time.
bool ReadTimeOfDay(const std::string& s, pqcom::DateParts* p) {
  size_t pos = 0;
  while (pos < s.size() && s[pos] == ' ') ++pos;
  if (!ReadNumber(s, &pos, 2, &p->hour)) return false;
  if (pos >= s.size() || s[pos] != ':') return false;
  ++pos;
  if (!ReadNumber(s, &pos, 2, &p->minute)) return false;
  p->second = 0;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!ReadNumber(s, &pos, 2, &p->second)) return false;
  }
  return true;
}

// Compares ASCII letters only, whatever the process locale, so no byte of a multi-byte
// character can ever match a token.
bool StartsWithNoCase(const std::string& s, size_t pos, const char* token) {
  for (size_t i = 0; token[i]; ++i) {
    if (pos + i >= s.size()) return false;
    const char c = s[pos + i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != token[i]) return false;
  }
  return true;
}

std::string TwoDigits(int n) {
  std::string t = std::to_string(n);
  return t.size() < 2 ? "0" + t : t;
}

std::string FourDigits(int n) {
  std::string t = std::to_string(n);
  while (t.size() < 4) t.insert(t.begin(), '0');
  return t;
}

}  // namespace

bool ParseDocumentDateTime(const std::string& value, pqcom::DateParts* parts) {
  const size_t cut = value.find_first_of("tT");
  const std::string s = value.substr(0, cut);
  size_t pos = 0;
  while (pos < s.size() && s[pos] == ' ') ++pos;

  pqcom::DateParts p;
  const size_t yearStart = pos;
  if (!ReadNumber(s, &pos, 4, &p.year) || pos - yearStart != 4) return false;
  if (pos >= s.size() || (s[pos] != '-' && s[pos] != '/')) return false;
  const char sep = s[pos++];
  if (!ReadNumber(s, &pos, 2, &p.month)) return false;
  if (pos >= s.size() || s[pos] != sep) return false;
  ++pos;
  if (!ReadNumber(s, &pos, 2, &p.day)) return false;
  if (pos < s.size() && s[pos] != ' ') return false;
  double check;
  if (!pqcom::DateFromParts(p, &check)) return false;

  // The time of day follows the blank, or the letter t that ended the date.
  const std::string rest =
      pos < s.size() ? s.substr(pos) : (cut != std::string::npos ? value.substr(cut + 1) : "");
  pqcom::DateParts timed = p;
  if (ReadTimeOfDay(rest, &timed) && pqcom::DateFromParts(timed, &check)) p = timed;
  *parts = p;
  return true;
}

bool ParseDocumentDate(const std::string& value, pqcom::DateParts* parts) {
  pqcom::DateParts p;
  if (!ParseDocumentDateTime(value, &p)) return false;
  p.hour = p.minute = p.second = 0;
  *parts = p;
  return true;
}

std::string FormatDate(const pqcom::DateParts& date, const std::string& pattern) {
  // Longest first, so "yyyy" is not read as two "yy" and "mm" not as two "m".
  const struct {
    const char* token;
    std::string text;
  } tokens[] = {
      {"YYYY", FourDigits(date.year)}, {"YYY", FourDigits(date.year)},
      {"YY", TwoDigits(date.year % 100)},
      {"MM", TwoDigits(date.month)},   {"M", std::to_string(date.month)},
      {"DD", TwoDigits(date.day)},     {"D", std::to_string(date.day)},
  };
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const auto* match = std::find_if(std::begin(tokens), std::end(tokens), [&](const auto& t) {
      return StartsWithNoCase(pattern, i, t.token);
    });
    if (match == std::end(tokens)) {
      out += pattern[i++];
      continue;
    }
    out += match->text;
    i += std::char_traits<char>::length(match->token);
  }
  return out;
}
