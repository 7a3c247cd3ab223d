/*
 * Forwards the engine's rule editor and message box calls through a process-wide table of function
 * pointers, which stays empty until SetRuleEditorSeam copies one in. Editor calls throw an
 * automation error when their pointer is missing. The message box falls back to a scripted answer,
 * then to one given without a box.
 */
#include "engine/RuleEditorHost.h"

#include "platform/com/error.h"
#include "platform/msgbox/MessageBoxScript.h"

namespace {

// Process-wide (see engine/ModuleState.h).
constinit RuleEditorSeam seam;

[[noreturn]] void NoEditor() {
  throw pqcom::ComError(pqcom::err::kAutomationError, "This program has no rule editor");
}

}  // namespace

void SetRuleEditorSeam(const RuleEditorSeam& filled) { seam = filled; }

RuleEditorApplication::RuleEditorApplication() {
  // own_ stays null when startApplication is missing or returns nullptr, so the destructor ends
  // only what this guard made.
  if (seam.startApplication) own_ = seam.startApplication();
}

RuleEditorApplication::~RuleEditorApplication() {
  if (own_) seam.endApplication(own_);
}

void PrepareRuleEditor(const std::string& connectString) {
  if (!seam.prepare) NoEditor();
  seam.prepare(connectString);
}

void OpenRuleEditor(const std::string& connectString, const std::string& cardNumber) {
  if (!seam.open) NoEditor();
  seam.open(connectString, cardNumber);
}

std::int32_t PlainMessageBox(const std::string& prompt, std::int32_t buttons,
                             const std::string& title, const std::string& helpFile,
                             std::int32_t context) {
  if (seam.messageBox) return seam.messageBox(prompt, buttons, title, helpFile, context);
  const std::int32_t scripted = pqui::ScriptedMessageBox("system", prompt, buttons, title);
  // A negative result means no scripted answer, so AnswerWithoutBox chooses one from the buttons
  // code.
  if (scripted >= 0) return scripted;
  return pqui::AnswerWithoutBox(buttons);
}
