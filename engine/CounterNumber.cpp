#include "engine/CounterNumber.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool IsWholeDecimal(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The digits of a whole decimal without its leading zeros; empty for zero.
std::string_view Significant(std::string_view digits) {
  const auto first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

}  // namespace

std::optional<std::string> ReadCounterNumber(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  // A decimal point followed by zeros alone leaves the number whole ("41.0", "41.").
  const auto point = text.find('.');
  if (point != std::string_view::npos) {
    if (text.find_first_not_of('0', point + 1) != std::string_view::npos) return std::nullopt;
    text = text.substr(0, point);
  }
  if (text.size() > kMaxCounterDigits || !IsWholeDecimal(text)) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> NextCounterNumber(std::string_view stored) {
  const std::optional<std::string> number = ReadCounterNumber(stored);
  if (!number) return std::nullopt;
  const std::string_view significant = Significant(*number);
  if (significant.empty()) return "1";
  return std::to_string(std::stoll(std::string(significant)) + 1);
}

int CompareCounterNumbers(std::string_view a, std::string_view b) {
  const std::optional<std::string> x = ReadCounterNumber(a);
  const std::optional<std::string> y = ReadCounterNumber(b);
  if (!x || !y) throw std::invalid_argument("not a counter number");
  // Without leading zeros, the longer number is the higher; of equal length, the digits
  // decide as text.
  const std::string_view p = Significant(*x);
  const std::string_view q = Significant(*y);
  if (p.size() != q.size()) return p.size() < q.size() ? -1 : 1;
  return p.compare(q) < 0 ? -1 : (p == q ? 0 : 1);
}
