// The fast path of FindAttributes (attributes.h): a small scanner of its own for the plain
// texts this component writes (an XML declaration, elements with attributes, white space
// between them), in front of libxml2. Internal to platform/xml.
//
// The scanner takes a text only when it is certain that the text is well-formed XML 1.0
// and that the parser would read the same values from it; on anything else it gives up and
// the text goes to the parser, which takes or refuses it. It never refuses a text itself:
// a refusal is always the parser's. What it gives up on is listed in scanner.cpp.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/xml/attributes.h"

namespace pqxml::detail {

// True when the scanner took the text: the queries are then answered as FindAttributes
// answers them. False when it gave up: the queries are left cleared (found false, no value).
bool ScanAttributes(std::string_view text, std::span<AttributeQuery> queries);

// The parser's pass alone: what FindAttributes does with a text the scanner gives up on.
bool ParseAttributes(std::string_view text, std::span<AttributeQuery> queries);

// Sets every query to unanswered: not found, no value.
void Clear(std::span<AttributeQuery> queries);

// How many texts FindAttributes has answered on the calling thread with the scanner, not
// handing them to the parser. For tests: that the component's own texts take the fast path.
std::uint64_t ScannedTextsOfThisThread();

}  // namespace pqxml::detail
