#include "editor/CounterNumberInput.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "engine/CounterNumber.h"
#include "engine/ModGolbal.h"
#include "platform/db/connection.h"
#include "platform/msgbox/MessageBoxScript.h"
#include "platform/text/blanks.h"

using pqcom::Variant;

namespace {

constexpr char kEmpty[] = "Jx.AA.VCHBILL.023";
constexpr char kBelowZero[] = "Jx.AA.VCHBILL.024";
constexpr char kNotWhole[] = "Jx.AA.VCHBILL.026";
constexpr char kStartOutOfRange[] = "Jx.AA.VCHBILL.028";
// The start value is stored as a 32-bit whole number.
constexpr char kHighestStart[] = "2147483647";

enum class Typed { Empty, NotWhole, BelowZero, Number };

// How the editor reads a typed number: digits with blanks around, or a minus before
// zeros alone (a zero).
Typed ReadTyped(const std::string& text) {
  if (text.empty()) return Typed::Empty;
  std::string_view number = pqtext::TrimBlanks(text);
  const bool minus = !number.empty() && number.front() == '-';
  if (minus) number.remove_prefix(1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return Typed::NotWhole;
  if (minus && number.find_first_not_of('0') != std::string_view::npos) return Typed::BelowZero;
  return Typed::Number;
}

// The highest number of `digits` digits, within the counter's limit.
std::string Nines(std::int32_t digits) {
  const auto limit = static_cast<std::int32_t>(kMaxCounterDigits);
  return std::string(static_cast<std::size_t>(digits <= 0 ? limit : std::min(digits, limit)), '9');
}

// An accepted number as the counter reads it, no higher than `highest`.
bool ReadsAtMost(const std::string& stored, const std::string& highest) {
  return ReadCounterNumber(stored) && CompareCounterNumbers(stored, highest) <= 0;
}

}  // namespace

NumberRefusal CounterNumberRefusal(const std::string& text, std::int32_t maxDigits) {
  const std::string highest = Nines(maxDigits);
  switch (ReadTyped(text)) {
    case Typed::Empty:
      return {kEmpty, {}};
    case Typed::BelowZero:
      return {kBelowZero, {}};
    case Typed::NotWhole:
      return {kNotWhole, {Variant(highest)}};
    case Typed::Number:
      break;
  }
  if (!ReadsAtMost(CounterNumberToStore(text), highest)) return {kNotWhole, {Variant(highest)}};
  return {};
}

std::string CounterNumberToStore(const std::string& text) {
  std::string stored = text;
  if (const auto minus = stored.find('-'); minus != std::string::npos) stored.erase(minus, 1);
  return stored;
}

NumberRefusal StartValueRefusal(const std::string& text, std::int32_t serialLength) {
  std::string highest = Nines(serialLength);
  if (CompareCounterNumbers(highest, kHighestStart) > 0) highest = kHighestStart;
  if (ReadTyped(text) != Typed::Number || !ReadsAtMost(CounterNumberToStore(text), highest))
    return {kStartOutOfRange, {Variant(highest)}};
  return {};
}

std::int32_t CounterSerialLength(const std::string& connectString, const std::string& autoId) {
  const auto limit = static_cast<std::int32_t>(kMaxCounterDigits);
  std::int64_t id = 0;
  const auto [end, ec] = std::from_chars(autoId.data(), autoId.data() + autoId.size(), id);
  if (autoId.empty() || ec != std::errc() || end != autoId.data() + autoId.size()) return limit;
  try {
    auto cn = pqdb::Connection::Open(connectString);
    const pqdb::Dialect& d = cn->dialect();
    // The bill types whose requests step this row, as the counter names its rows: per
    // receive/send type when the rule counts so and has a type, else per card number;
    // the basis kind alike (a Null kind is the empty one).
    const std::string sql =
        "SELECT MIN(v.GlideLen) AS n FROM VoucherHistory h, VoucherNumber v"
        " WHERE h.AutoId = ? AND v.GlideLen > 0"
        " AND " + d.CaseInsensitive("coalesce(v.Glide, '')") + " = " + d.CaseInsensitive("coalesce(h.cContent, '')") +
        " AND ((coalesce(v.bRdFlag, 0) <> 0 AND coalesce(v.iIsRdVoucher, 0) <> 0"
        "      AND v.iIsRdVoucher = h.iRdFlagSeed)"
        "   OR ((coalesce(v.bRdFlag, 0) = 0 OR coalesce(v.iIsRdVoucher, 0) = 0)"
        "      AND " + d.CaseInsensitive("v.CardNumber") + " = h.CardNumber))";
    pqdb::Recordset rs = cn->Query(sql, {Variant(id)});
    if (rs.IsEOF() || rs.Field("n").IsNull()) return limit;
    return std::min(NullToLng(rs.Field("n")), limit);
  } catch (const std::exception&) {
    return limit;
  }
}

void ShowNumberRefusal(const NumberRefusal& refusal) {
  const std::string prompt =
      refusal.args.empty() ? GetResString(refusal.key) : GetResStringFmt(refusal.key, refusal.args);
  ShowMsg(prompt, pqui::kMsgInformation, GetResString("Jx.AA.VCHBILL.007"));
}
