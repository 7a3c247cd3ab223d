// Reading a document date and writing it in a date pattern. Shared by the prefix value
// conversion (a date slot) and the serial counter (a date serial basis), so that both
// turn one document date into the same text.
#pragma once
#include <string>

#include "platform/com/variant.h"

// Reads the date of a document date value into *parts (time of day zero).
// The value is cut before its first letter t, in either case; what is left must be a
// calendar date "YYYY-M[M]-D[D]" (the separator may also be "/"), after leading blanks,
// optionally followed by a blank and anything else (a time of day, which is dropped).
// Returns false, leaving *parts alone, when the value does not read as a valid date.
bool ParseDocumentDate(const std::string& value, pqcom::DateParts* parts);

// Writes the date in a pattern: the tokens YYYY (four-digit year), MM (two-digit month)
// and DD (two-digit day) are replaced, in either letter case; every other character of
// the pattern stays as it is. "YYYYMM" gives "200508", "YYYY-MM" gives "2005-08".
std::string FormatDate(const pqcom::DateParts& date, const std::string& pattern);
