// Blanks off the ends of a text. The system trims the space alone: a tab, a line break or
// a full-width space (U+3000) is part of the text. The few readers that also skip tabs
// (numbers and Booleans read from text by the component runtime, names and values of the
// registry file) say so by passing their own set.
#pragma once
#include <string_view>

namespace pqtext {

// The space: what the system's texts are trimmed of.
inline constexpr std::string_view kSpace = " ";
// Space and tab.
inline constexpr std::string_view kSpaceAndTab = " \t";

// `text` without the characters of `blanks` at either end; "" when nothing else is left.
// `blanks` holds ASCII characters only, so no UTF-8 character is ever cut. The result
// points into `text`.
constexpr std::string_view TrimBlanks(std::string_view text, std::string_view blanks = kSpace) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace pqtext
