/*
 * Maps the err numbers to their standard texts and builds ComError, which takes the standard text
 * whenever no text is given, so what() and text() always agree.
 */
#include "platform/com/error.h"

namespace pqcom {

std::string StandardErrorText(std::int32_t number) {
  switch (number) {
    case err::kInvalidProcedureCall: return "Invalid procedure call or argument";
    case err::kOverflow: return "Overflow";
    case err::kTypeMismatch: return "Type mismatch";
    case err::kObjectNotSet: return "Object variable or With block variable not set";
    case err::kCannotCreateObject: return "ActiveX component can't create object";
    case err::kAutomationError: return "Automation error";
    case err::kMemberNotFound: return "Object doesn't support this property or method";
    case err::kWrongArgumentCount: return "Wrong number of arguments or invalid property assignment";
    case err::kKeyExists: return "This key is already associated with an element of this collection";
    // An unknown number has no text, so a ComError with such a number and no text of its own
    // carries an empty message.
    default: return {};
  }
}

// The text is tested before it is moved; the base class is built first from a copy, and text_ then
// takes the original.
ComError::ComError(std::int32_t number, std::string text, std::string source)
    : std::runtime_error(text.empty() ? StandardErrorText(number) : text),
      number_(number),
      text_(text.empty() ? StandardErrorText(number) : std::move(text)),
      source_(std::move(source)) {}

}  // namespace pqcom
