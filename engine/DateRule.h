// Reading a document date and writing it in a date pattern. Shared by the prefix value
// conversion (a date slot) and the serial counter (a date serial basis), so that both
// turn one document date into the same text.
#pragma once
#include <string>

#include "platform/com/variant.h"

// Reads a document date value into *parts, date and time of day. The one reader of
// document dates: the date prefix, the date key of the counter and the accounting period
// all accept the same values.
// The value is cut before its first letter t, in either case; what is left must be a
// calendar date "YYYY-M[M]-D[D]" (the separator may also be "/"), after leading blanks,
// optionally followed by a blank and anything else. A time of day "H[H]:M[M][:S[S]]"
// after the letter t or after the blank, blanks before it allowed, is kept; anything
// else there is passed over and the time stays midnight.
// Returns false, leaving *parts alone, when the value does not read as a valid date.
bool ParseDocumentDateTime(const std::string& value, pqcom::DateParts* parts);

// The same, keeping the date alone (time of day zero).
bool ParseDocumentDate(const std::string& value, pqcom::DateParts* parts);

// Writes the date in a pattern. The date tokens, in either letter case and the longest
// first at each place:
//   yyyy  the four-digit year       yy  the two-digit year
//   mm    the two-digit month       m   the month without a leading zero
//   dd    the two-digit day         d   the day without a leading zero
// Every other character is copied: "YYYYMM" gives "200508", "yy-m-d" "05-8-3", "年" "年".
// "yyy" is the four-digit year as well: a run of three is a year mistyped, and two digits
// followed by a letter y would put a letter into document codes. Longer runs are read
// from the left ("mmm" is "mm" then "m"); month and weekday names are never written, as
// they would change a code with the language.
std::string FormatDate(const pqcom::DateParts& date, const std::string& pattern);
