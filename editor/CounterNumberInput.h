// Numbers the administrator types that a serial counter goes on from: the last number of
// a counter (the serial-number dialog) and a rule's start value (the rule pane). The
// counter reads them back on every request for its key (engine/SerialCounter.h); one it
// cannot go on from would make each of those requests fail, so the editor refuses such a
// number before it is stored. Both checks end in the counter's own reading of the text
// that would be stored (ReadCounterNumber).
#pragma once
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

// A counter's last number, stored as typed. Refused: the empty text
// ("Jx.AA.VCHBILL.023"); a text that is no whole number, that is anything but decimal
// digits with an optional leading minus and blanks around ("abc", "3.5", "+5", "1e3",
// "1,000"), and a number too long for the counter ("Jx.AA.VCHBILL.026"); a number below
// zero ("Jx.AA.VCHBILL.024"). A minus zero ("-0") is 0.
NumberRefusal CounterNumberRefusal(const std::string& text);
// The text to store for an accepted counter number: as typed, less the minus of a zero.
std::string CounterNumberToStore(const std::string& text);

// A start value, stored as the whole number the rule pane reads from its text (StrToLng:
// rounded, 0 for a text that is no number). Refused: a value below zero
// ("Jx.AA.VCHBILL.024") and a number beyond the stored 32-bit range
// ("Jx.AA.VCHBILL.026"), which would otherwise be stored as 0.
NumberRefusal StartValueRefusal(const std::string& text);

// Shows the refusal as the editor's refusals of numbers do: information icon, OK, title
// "Jx.AA.VCHBILL.007".
void ShowNumberRefusal(const NumberRefusal& refusal);
