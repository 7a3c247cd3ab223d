// The engine's one road up to what needs Qt: the rule editor and the plain message box.
// The engine has no Qt; the editor layer fills the seam (InstallRuleEditor in
// editor/RuleEditor.h) and the component library does so when it is loaded. A program
// that links the engine alone gets no dialog: SetupBill is refused, and a plain message
// box answers as one shown where no display is (see platform/msgbox/MessageBoxScript.h).
#pragma once
#include <cstdint>
#include <string>

struct RuleEditorSeam {
  // Makes a widget application for a host that has none and returns it, or returns
  // nullptr where an application exists; endApplication destroys what it returned.
  void* (*startApplication)() = nullptr;
  void (*endApplication)(void* application) = nullptr;
  void (*prepare)(const std::string& connectString) = nullptr;
  void (*open)(const std::string& connectString, const std::string& cardNumber) = nullptr;
  std::int32_t (*messageBox)(const std::string& prompt, std::int32_t buttons,
                             const std::string& title, const std::string& helpFile,
                             std::int32_t context) = nullptr;
};

// Fills the seam. Called once, while the program loads, before any thread uses the engine.
void SetRuleEditorSeam(const RuleEditorSeam& seam);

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
  void* own_ = nullptr;
};

// Makes sure the thread's rule editor object exists (made on first use, then kept) and
// sets its connection string. Shows nothing. While the editor is shown it is refused
// (error 400) and changes nothing: the running dialog keeps its connection string.
// Without an editor in the program it is refused with error 440.
void PrepareRuleEditor(const std::string& connectString);

// Sets the thread's rule editor's connection string and card number ("" for every bill
// type), shows it modally and returns when it has closed. Errors of the dialog reach the
// caller. A host without Qt gets an application for the showing (RuleEditorApplication);
// a host whose application has no widgets, or a call on another thread than the
// application's, is refused with an error and shows nothing.
void OpenRuleEditor(const std::string& connectString, const std::string& cardNumber);

// The plain system message box (codes as in platform/msgbox/MessageBoxScript.h).
std::int32_t PlainMessageBox(const std::string& prompt, std::int32_t buttons,
                             const std::string& title, const std::string& helpFile = {},
                             std::int32_t context = 0);
