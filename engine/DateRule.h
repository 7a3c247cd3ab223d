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

// Writes the date in a pattern: the tokens YYYY (four-digit year), MM (two-digit month)
// and DD (two-digit day) are replaced, in either letter case; every other character of
// the pattern stays as it is. "YYYYMM" gives "200508", "YYYY-MM" gives "2005-08".
std::string FormatDate(const pqcom::DateParts& date, const std::string& pattern);
