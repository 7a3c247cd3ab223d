// A failed call: an error number (the system's run-time error numbers, such as 91
// "Object variable not set" or 438 "Object doesn't support this property or method")
// and a text. Code of the component raises it with `throw ComError(...)`; the dispatch
// layer turns it into DISP_E_EXCEPTION with the number and text, and the caller's side
// of a late-bound call turns that back into a ComError.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace pqcom {

// The run-time error numbers the runtime itself raises.
namespace err {
constexpr std::int32_t kInvalidProcedureCall = 5;
constexpr std::int32_t kOverflow = 6;
constexpr std::int32_t kTypeMismatch = 13;
constexpr std::int32_t kObjectNotSet = 91;
constexpr std::int32_t kCannotCreateObject = 429;
constexpr std::int32_t kMemberNotFound = 438;
constexpr std::int32_t kWrongArgumentCount = 450;
constexpr std::int32_t kKeyExists = 457;
constexpr std::int32_t kAutomationError = 440;
}  // namespace err

// The standard text of a run-time error number ("" for an unknown one).
std::string StandardErrorText(std::int32_t number);

class ComError : public std::runtime_error {
 public:
  explicit ComError(std::int32_t number, std::string text = {}, std::string source = {});

  std::int32_t number() const { return number_; }
  const std::string& text() const { return text_; }
  const std::string& source() const { return source_; }

 private:
  std::int32_t number_;
  std::string text_;
  std::string source_;
};

}  // namespace pqcom
