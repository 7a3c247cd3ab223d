#include "editor/CounterNumberInput.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/ModGolbal.h"
#include "engine/SerialCounter.h"
#include "platform/com/error.h"
#include "platform/controls/MessageBox.h"
#include "platform/text/blanks.h"

using pqcom::Variant;

namespace {

constexpr char kEmpty[] = "Jx.AA.VCHBILL.023";
constexpr char kBelowZero[] = "Jx.AA.VCHBILL.024";
constexpr char kNotWhole[] = "Jx.AA.VCHBILL.026";

NumberRefusal NotWhole(const std::string& highest) { return {kNotWhole, {Variant(highest)}}; }

}  // namespace

NumberRefusal CounterNumberRefusal(const std::string& text) {
  if (text.empty()) return {kEmpty, {}};
  const std::string highest(kMaxCounterDigits, '9');
  std::string_view number = pqtext::TrimBlanks(text);
  const bool minus = !number.empty() && number.front() == '-';
  if (minus) number.remove_prefix(1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return NotWhole(highest);
  if (minus && number.find_first_not_of('0') != std::string_view::npos) return {kBelowZero, {}};
  if (!ReadCounterNumber(CounterNumberToStore(text))) return NotWhole(highest);
  return {};
}

std::string CounterNumberToStore(const std::string& text) {
  std::string stored = text;
  if (const auto minus = stored.find('-'); minus != std::string::npos) stored.erase(minus, 1);
  return stored;
}

NumberRefusal StartValueRefusal(const std::string& text) {
  std::int32_t stored = 0;
  try {
    stored = Variant(text).ToLong();
  } catch (const pqcom::ComError& e) {
    // A number the stored column cannot hold; any other text is stored as 0.
    if (e.number() == pqcom::err::kOverflow)
      return NotWhole(std::to_string(std::numeric_limits<std::int32_t>::max()));
  }
  if (!ReadCounterNumber(std::to_string(stored))) return {kBelowZero, {}};
  return {};
}

void ShowNumberRefusal(const NumberRefusal& refusal) {
  const std::string prompt =
      refusal.args.empty() ? GetResString(refusal.key) : GetResStringFmt(refusal.key, refusal.args);
  ShowMsg(prompt, pqui::kMsgInformation, GetResString("Jx.AA.VCHBILL.007"));
}
