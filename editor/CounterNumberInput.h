// Numbers the administrator types that a serial counter goes on from: the last number of
// a counter (the serial-number dialog) and a rule's start value (the rule pane). The
// counter reads them back on every request for its key (engine/CounterNumber.h); one it
// cannot go on from, or one wider than the serial, would make each of those requests
// fail, so the editor refuses such a number before it is stored.
//
// The editor takes less than the counter reads: decimal digits with blanks around and,
// for a zero alone, a minus ("-0" is 0); no decimal point, sign or grouping. What passes
// is then read by the counter's own reader (ReadCounterNumber), so what is stored the
// counter can go on from.
//
// Width: a number's significant digits. The engine zero-fills a serial to its length and
// refuses (error 2006) one with more digits; it issues the number after a stored one
// without leading zeros. So "007" and " 12 " are as wide as 7 and 12, and a serial of
// length n takes the numbers 0 to n nines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/variant.h"

// Why a number is refused: the key of the message that says so and its arguments; no key
// when the number is accepted.
struct NumberRefusal {
  std::string key;
  std::vector<pqcom::Variant> args;
  explicit operator bool() const { return !key.empty(); }
};

// A counter's last number, stored as typed, for a serial of `maxDigits` digits (at most
// kMaxCounterDigits; 0 or less means that limit). Refused: the empty text
// ("Jx.AA.VCHBILL.023"); a number below zero ("Jx.AA.VCHBILL.024"); a text that is no
// whole number ("abc", "3.5", "+5", "1e3", "1,000") and a number wider than the serial
// ("Jx.AA.VCHBILL.026" with the highest number, maxDigits nines).
NumberRefusal CounterNumberRefusal(const std::string& text, std::int32_t maxDigits);
// The text to store for an accepted counter number: as typed, less the minus of a zero.
std::string CounterNumberToStore(const std::string& text);

// A start value for a serial of `serialLength` characters; the rule stores it as a 32-bit
// whole number. Refused, with "Jx.AA.VCHBILL.028" and the highest start value (the
// serial's nines, at most 2147483647): the empty text, a text that is no whole number
// ("abc" would be stored as 0), a number below zero, and one wider than the serial.
NumberRefusal StartValueRefusal(const std::string& text, std::int32_t serialLength);

// The serial length a counter row's number must fit: the narrowest serial of the bill
// types that count in the row (the row named by its AutoId, as text), at most
// kMaxCounterDigits; kMaxCounterDigits when no bill type counts in it or the rows cannot
// be read. Rows shared by several bill types (per receive/send type) take the narrowest.
std::int32_t CounterSerialLength(const std::string& connectString, const std::string& autoId);

// Shows the refusal as the editor's refusals of numbers do: information icon, OK, title
// "Jx.AA.VCHBILL.007".
void ShowNumberRefusal(const NumberRefusal& refusal);
