// Display width of text: the terminal columns it takes, so that tables of mixed Chinese and
// Latin text line up. Counted as terminals count: a character of the East Asian Wide or
// Fullwidth classes (ideographs, kana, Hangul, fullwidth forms, emoji) takes two columns,
// a combining mark, zero-width character or control character none, any other one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pqtext {

// Columns of one character (a Unicode code point): 0, 1 or 2.
int CharWidth(std::uint32_t codePoint);
// Columns of a UTF-8 text; a byte that is not UTF-8 counts one column, as the replacement
// character a terminal shows for it.
std::size_t DisplayWidth(std::string_view utf8);
// The text followed by blanks up to width columns; a wider text is left whole.
std::string PadToWidth(std::string_view utf8, std::size_t width);

}  // namespace pqtext
