// The check that a host's SQL condition, appended to a statement of the engine inside
// "AND (...)", stays one condition there: it can neither close the parentheses around it
// nor end the statement, comment out what follows, or start another one.
#pragma once
#include <string_view>

#include "platform/db/dialect.h"

// True when, read as the engine's SQL reads it, the text
//  - opens and closes its parentheses in order, none closed before it was opened and
//    none left open;
//  - closes every string literal ('...', with '' for a quote inside) and every quoted
//    name ("...", with "" inside). On PostgreSQL strings are read as its server reads
//    them: E'...' (e'...'), where a backslash escapes the next character, the prefix
//    being a word of its own (after a name, as in typE'...', it is part of the name; after
//    a number it counts, as older servers read it); U&'...', B'...', X'...' and N'...' as
//    plain strings; and a quoted text that follows a string after whitespace holding a
//    line break ('a'<newline>'b') as part of that string, read in its mode;
//  - holds, outside literals and quoted names, no comment ("--", "/*"), no ";", no
//    parameter mark ("?"; on SQLite ":name", "@name" and "#name"), and none of the
//    quoting forms that one engine reads and the other does not (a "$" of PostgreSQL's
//    dollar quoting, SQLite's [...] and `...`), so that the check and the database never
//    read a text differently;
//  - on PostgreSQL, holds no ":" but those of "::" and ":=", and no "?", also as its
//    driver reads the text, which takes ":name" for a parameter and reads quotes without
//    backslash escapes (so that E'\'' hides no ":" from it): the engine's own
//    parameters reach the server under such names, and a condition must not name them;
//  - holds no NUL character.
// Plain strings are read without backslash escapes: the statement that carries the
// condition on PostgreSQL must run with standard_conforming_strings on.
// The empty text is one (empty) condition: the caller adds none.
bool IsSingleCondition(std::string_view text, pqdb::Engine engine);

// The longest a statement that carries a host's condition may run, on either engine
// (pqdb::Connection::RestrictForHostSql).
constexpr int kScanTimeoutMs = 120000;

#ifdef PQ_TEST_HOOKS
// Test-only: the synchronisation's scans with a condition run under this time-out in
// milliseconds instead of kScanTimeoutMs; 0 restores kScanTimeoutMs. Returns the one
// before (0 for kScanTimeoutMs). Set it while no synchronisation runs.
int SetScanTimeoutForTesting(int timeoutMs);
#endif
