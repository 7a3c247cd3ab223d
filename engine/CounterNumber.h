// CounterNumber: the one reader of texts that stand for a serial counter's number. Every
// such text goes through it: the numbers stored in VoucherHistory.cNumber, a rule's start
// value, the number the serial-number dialog stores, and the maximum a synchronisation
// raises a counter to. The counter reads each stored number back on every request for its
// key, so a text any of these writers accepts must read here, or that key fails for good.
//
// A counter number is 1 to kMaxCounterDigits decimal digits ("0"-"9" alone; leading zeros
// allowed and counted), with
//  - blanks (spaces alone, as TRIM in SQL) around it allowed: the serial-number dialog
//    stores numbers as typed;
//  - optionally a decimal point followed by zeros alone ("41.0", "41.", "41.00" are 41):
//    a number only the engine reads (the database's own test, Dialect::IsNumeric of the
//    trimmed text, takes the digits alone; see engine/SerialCounter.h);
// and nothing else: no sign, no fraction that is not zero, no grouping, no exponent, no
// other blanks (tabs, blanks inside), no full-width digits, not the empty text.
//
// The limit keeps every counter number, and the one after it, inside a 64-bit integer and
// the database's own conversion of a text to a number. A caller that must refuse more
// than this reader (the editor takes no decimal point from the administrator) checks that
// first and then reads here, so that what it stores the counter can go on from.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

constexpr std::size_t kMaxCounterDigits = 18;

// The counter number a text holds, as its digits alone (" 007 " gives "007", "41.00"
// gives "41"); nothing for a text that is not a counter number.
std::optional<std::string> ReadCounterNumber(std::string_view text);

// The number after a counter number, in decimal without leading zeros (" 007" gives "8",
// "999" gives "1000"); nothing for a text that is not a counter number. The result of the
// largest counter numbers (kMaxCounterDigits nines) is itself no counter number.
std::optional<std::string> NextCounterNumber(std::string_view stored);

// Compares two counter numbers by value, whatever their length up to the limit and their
// leading zeros ("007" equals " 7.0"): below 0 when a is the lower, 0 when equal, above 0
// when a is the higher. Throws std::invalid_argument when either text is not a counter
// number (ReadCounterNumber), so that no caller compares a text it could not read.
int CompareCounterNumbers(std::string_view a, std::string_view b);
