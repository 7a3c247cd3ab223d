#include "platform/com/variant.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/com/dispatch_object.h"
#include "platform/text/blanks.h"

namespace pqcom {

Variant::Variant() = default;
Variant::~Variant() = default;
Variant::Variant(const Variant&) = default;
Variant::Variant(Variant&&) noexcept = default;
Variant& Variant::operator=(const Variant&) = default;
Variant& Variant::operator=(Variant&&) noexcept = default;

Variant::Variant(ComPtr<IDispatch> v) {
  if (v) v_ = std::move(v);
}
Variant::Variant(IDispatch* v) {
  if (v) v_ = ComPtr<IDispatch>(v);
}

Variant Variant::Null() {
  Variant r;
  r.v_ = NullTag{};
  return r;
}
Variant Variant::Missing() {
  Variant r;
  r.v_ = MissingTag{};
  return r;
}
Variant Variant::Currency(std::int64_t scaled) {
  Variant r;
  r.v_ = CurrencyValue{scaled};
  return r;
}
Variant Variant::Date(double oleDate) {
  Variant r;
  r.v_ = DateValue{oleDate};
  return r;
}
Variant Variant::Array(std::vector<Variant> items) {
  Variant r;
  r.v_ = std::make_shared<const std::vector<Variant>>(std::move(items));
  return r;
}
Variant Variant::Bytes(std::vector<std::uint8_t> bytes) {
  Variant r;
  r.v_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return r;
}
Variant Variant::ByRef(Variant* target) {
  Variant r;
  r.v_ = RefValue{target};
  return r;
}

VarType Variant::type() const { return static_cast<VarType>(v_.index()); }

const Variant& Variant::Deref() const {
  const Variant* v = this;
  while (auto* ref = std::get_if<RefValue>(&v->v_)) v = ref->target;
  return *v;
}
Variant& Variant::Deref() {
  Variant* v = this;
  while (auto* ref = std::get_if<RefValue>(&v->v_)) v = ref->target;
  return *v;
}

bool Variant::IsNumeric() const {
  switch (Deref().type()) {
    case VarType::Bool:
    case VarType::I2:
    case VarType::I4:
    case VarType::I8:
    case VarType::R8:
    case VarType::Currency:
      return true;
    default:
      return false;
  }
}

const std::string* Variant::GetString() const { return std::get_if<std::string>(&Deref().v_); }
IDispatch* Variant::GetDispatch() const {
  auto* p = std::get_if<ComPtr<IDispatch>>(&Deref().v_);
  return p ? p->get() : nullptr;
}
const std::vector<Variant>* Variant::GetArray() const {
  auto* p = std::get_if<ArrayValue>(&Deref().v_);
  return p ? p->get() : nullptr;
}
const std::vector<std::uint8_t>* Variant::GetBytes() const {
  auto* p = std::get_if<BytesValue>(&Deref().v_);
  return p ? p->get() : nullptr;
}

// ---- dates ---------------------------------------------------------------------------

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int* y, int* m, int* d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

constexpr long long kOleEpochDays = -25569;  // 1899-12-30 relative to 1970-01-01

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return days[m - 1];
}

}  // namespace

bool DateFromParts(const DateParts& p, double* date) {
  if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
      p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
      p.minute > 59 || p.second < 0 || p.second > 59)
    return false;
  const long long days = DaysFromCivil(p.year, static_cast<unsigned>(p.month),
                                       static_cast<unsigned>(p.day)) - kOleEpochDays;
  const double time = (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
  // Before the epoch the fraction counts forward from the (negative) day, as OLE dates do.
  *date = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
  return true;
}

DateParts PartsFromDate(double date) {
  double whole = std::trunc(date);
  double frac = std::fabs(date - whole);
  long long seconds = std::llround(frac * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += date >= 0 ? 1 : -1;
  }
  DateParts p;
  CivilFromDays(static_cast<long long>(whole) + kOleEpochDays, &p.year, &p.month, &p.day);
  p.hour = static_cast<int>(seconds / 3600);
  p.minute = static_cast<int>(seconds / 60 % 60);
  p.second = static_cast<int>(seconds % 60);
  return p;
}

// ---- conversions ---------------------------------------------------------------------

namespace {

[[noreturn]] void Mismatch() { throw ComError(err::kTypeMismatch); }
[[noreturn]] void Overflow() { throw ComError(err::kOverflow); }

// A text read as a number, the way automation reads one: blanks around it allowed,
// an optional sign, digits with an optional decimal point and exponent.
bool ParseNumber(std::string_view text, double* out) {
  const std::string_view t = pqtext::TrimBlanks(text, pqtext::kSpaceAndTab);
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  if (b == e) return false;
  auto [ptr, ec] = std::from_chars(b, e, *out, std::chars_format::general);
  return ec == std::errc() && ptr == e && std::isfinite(*out);
}

// A double as the system writes a number: at most 15 significant digits (a double
// carries no more that survive a round trip through text), plain decimal notation, no
// trailing zeros and no decimal point for a whole value, so 100000 gives "100000" and
// 0.1 + 0.2 gives "0.3". Only at 10^15 and beyond, where the 15 digits no longer reach
// the units, the value is written with an exponent ("1E+15", "1.23456789012346E+15"):
// a plain form would show zeros for digits the text does not hold. Small magnitudes stay
// plain however many zeros follow the point. NaN and the infinities are no number a text
// can hold: they raise 13 and 6, so a host that passes one gets a failed call instead of
// "nan" stored as a value.
std::string NumberText(double d) {
  if (std::isnan(d)) Mismatch();
  if (std::isinf(d)) Overflow();
  if (d == 0) return "0";  // also -0
  char buf[64];
  // "d.dddddddddddddde+XX": the 15 digits rounded once, in the one place that rounds.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, 14);
  (void)ec;
  const std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  const std::size_t ePos = sci.find('e');
  const bool negative = sci[0] == '-';
  std::string digits;
  for (char c : sci.substr(0, ePos))
    if (c >= '0' && c <= '9') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+'), sci.data() + sci.size(), exponent);

  std::string out = negative ? "-" : "";
  if (exponent >= 15) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "E+" + std::to_string(exponent);
  }
  if (exponent < 0) return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
  return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string CurrencyText(std::int64_t scaled) {
  std::string sign = scaled < 0 ? "-" : "";
  unsigned long long a = scaled < 0 ? 0ull - static_cast<unsigned long long>(scaled)
                                    : static_cast<unsigned long long>(scaled);
  std::string s = sign + std::to_string(a / 10000);
  unsigned long long frac = a % 10000;
  if (frac) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04llu", frac);
    std::string f = buf;
    while (!f.empty() && f.back() == '0') f.pop_back();
    s += "." + f;
  }
  return s;
}

std::string DateText(double date) {
  DateParts p = PartsFromDate(date);
  char buf[32];
  if (p.hour == 0 && p.minute == 0 && p.second == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
  return buf;
}

}  // namespace

std::string Variant::ToText() const {
  const Variant& v = Deref();
  switch (v.type()) {
    case VarType::Empty: return {};
    case VarType::Bool: return std::get<bool>(v.v_) ? "True" : "False";
    case VarType::I2: return std::to_string(std::get<std::int16_t>(v.v_));
    case VarType::I4: return std::to_string(std::get<std::int32_t>(v.v_));
    case VarType::I8: return std::to_string(std::get<std::int64_t>(v.v_));
    case VarType::R8: return NumberText(std::get<double>(v.v_));
    case VarType::Currency: return CurrencyText(std::get<CurrencyValue>(v.v_).scaled);
    case VarType::Date: return DateText(std::get<DateValue>(v.v_).value);
    case VarType::String: return std::get<std::string>(v.v_);
    default: Mismatch();
  }
}

std::string Variant::ToTextOr(std::string fallback) const {
  try {
    if (IsNull()) return fallback;
    return ToText();
  } catch (const ComError&) {
    return fallback;
  }
}

double Variant::ToDouble() const {
  const Variant& v = Deref();
  switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Bool: return std::get<bool>(v.v_) ? -1 : 0;
    case VarType::I2: return std::get<std::int16_t>(v.v_);
    case VarType::I4: return std::get<std::int32_t>(v.v_);
    case VarType::I8: return static_cast<double>(std::get<std::int64_t>(v.v_));
    case VarType::R8: return std::get<double>(v.v_);
    case VarType::Currency: return static_cast<double>(std::get<CurrencyValue>(v.v_).scaled) / 10000.0;
    case VarType::Date: return std::get<DateValue>(v.v_).value;
    case VarType::String: {
      double d;
      if (!ParseNumber(std::get<std::string>(v.v_), &d)) Mismatch();
      return d;
    }
    default: Mismatch();
  }
}

std::int32_t Variant::ToLong() const {
  const Variant& v = Deref();
  if (v.type() == VarType::I4) return std::get<std::int32_t>(v.v_);
  if (v.type() == VarType::I8) {
    auto x = std::get<std::int64_t>(v.v_);
    if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
      Overflow();
    return static_cast<std::int32_t>(x);
  }
  double d = std::nearbyint(v.ToDouble());  // the default rounding mode rounds halves to even
  if (!(d >= -2147483648.0 && d <= 2147483647.0)) Overflow();
  return static_cast<std::int32_t>(d);
}

std::int16_t Variant::ToInteger() const {
  std::int32_t x = ToLong();
  if (x < -32768 || x > 32767) Overflow();
  return static_cast<std::int16_t>(x);
}

bool Variant::ToBool() const {
  const Variant& v = Deref();
  if (v.type() == VarType::Bool) return std::get<bool>(v.v_);
  if (v.type() == VarType::String) {
    const std::string_view t = pqtext::TrimBlanks(std::get<std::string>(v.v_), pqtext::kSpaceAndTab);
    if (EqualsNoCase(t, "True")) return true;
    if (EqualsNoCase(t, "False")) return false;
  }
  return v.ToDouble() != 0;
}

namespace {

// Reads a whole-number field at *pos: blanks before it and a sign allowed. Digits beyond
// any date's range saturate instead of overflowing, so such a field reads as out of
// range. False when there is no digit.
bool ReadDateField(std::string_view s, std::size_t* pos, int* out) {
  constexpr long long kBeyondAnyDate = 1000000;
  std::size_t i = *pos;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  const bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t first = i;
  long long value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    value = std::min(value * 10 + (s[i] - '0'), kBeyondAnyDate);
  if (i == first) return false;
  *out = static_cast<int>(negative ? -value : value);
  *pos = i;
  return true;
}

bool Expect(std::string_view s, std::size_t* pos, char c) {
  if (*pos >= s.size() || s[*pos] != c) return false;
  ++*pos;
  return true;
}

// The ISO forms YYYY-MM-DD, optionally followed by a blank or T and HH:MM[:SS]; what
// follows the time is not looked at.
bool ParseIsoDate(std::string_view s, DateParts* p) {
  std::size_t pos = 0;
  if (!ReadDateField(s, &pos, &p->year) || !Expect(s, &pos, '-') ||
      !ReadDateField(s, &pos, &p->month) || !Expect(s, &pos, '-') ||
      !ReadDateField(s, &pos, &p->day))
    return false;
  if (pos == s.size()) return true;
  if (s[pos] != ' ' && s[pos] != 'T') return false;
  ++pos;
  if (!ReadDateField(s, &pos, &p->hour) || !Expect(s, &pos, ':') ||
      !ReadDateField(s, &pos, &p->minute))
    return false;
  if (Expect(s, &pos, ':')) ReadDateField(s, &pos, &p->second);
  return true;
}

}  // namespace

double Variant::ToDate() const {
  const Variant& v = Deref();
  if (v.type() == VarType::Date) return std::get<DateValue>(v.v_).value;
  if (v.type() == VarType::String) {
    DateParts p;
    double d;
    if (ParseIsoDate(std::get<std::string>(v.v_), &p) && DateFromParts(p, &d)) return d;
    Mismatch();
  }
  return v.ToDouble();
}

bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

}  // namespace pqcom
