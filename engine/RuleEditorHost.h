// How the component reaches the rule editor of the calling thread without knowing the
// dialog's type: the editor defines these two functions.
#pragma once
#include <string>

class QApplication;

// The GUI application of a host that has none, for as long as the guard lives: made when
// no Qt application exists, destroyed with the guard that made it. Where an application
// exists (the host's, or one an enclosing guard made) the guard changes nothing.
// SetupBill holds one for the whole call, so its messages and the dialog share it.
class RuleEditorApplication {
 public:
  RuleEditorApplication();
  ~RuleEditorApplication();
  RuleEditorApplication(const RuleEditorApplication&) = delete;
  RuleEditorApplication& operator=(const RuleEditorApplication&) = delete;

 private:
  QApplication* own_ = nullptr;
};

// Makes sure the thread's rule editor object exists (made on first use, then kept) and
// sets its connection string. Shows nothing. While the editor is shown it is refused
// (error 400) and changes nothing: the running dialog keeps its connection string.
void PrepareRuleEditor(const std::string& connectString);

// Sets the thread's rule editor's connection string and card number ("" for every bill
// type), shows it modally and returns when it has closed. Errors of the dialog reach the
// caller. A host without Qt gets an application for the showing (RuleEditorApplication);
// a host whose application has no widgets, or a call on another thread than the
// application's, is refused with an error and shows nothing.
void OpenRuleEditor(const std::string& connectString, const std::string& cardNumber);
