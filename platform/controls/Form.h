// A dialog window: the form the controls sit on.
//
// Closing. Every way of closing (Unload from code, the window's close box) first raises
// QueryUnload, whose handler may set cancel to keep the window open. When the close goes
// on, a modal showing returns and a non-modal one hides; Unloaded then tells the owner,
// which destroys the form outside the form's own events. Esc does not close a form.
//
// Enter presses the form's default button when no control takes it, but only a fresh
// press: the repeats of a held Enter press nothing.
//
// Help. F1 in the window opens the library's help file (Help.h) at the form's help
// context; when that file does not exist, HelpFileMissing is raised instead. Held down,
// F1 does so once.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Control.h"

class QDialog;

namespace pqui {

// Unload modes passed to QueryUnload.
inline constexpr std::int16_t vbFormControlMenu = 0;  // close box
inline constexpr std::int16_t vbFormCode = 1;         // Unload from code

class Form : public Control {
 public:
  explicit Form(std::string typeName);
  ~Form() override;

  // Every control placed on the form, in the order they were made.
  const std::vector<Control*>& Controls() const { return controls_; }

  std::int32_t HelpContextID() const { return helpContextId_; }
  void SetHelpContextID(std::int32_t id) { helpContextId_ = id; }

  // Shows the form modally and returns when it has been unloaded.
  void ShowModal();
  // Shows the form and returns at once.
  void Show();
  // Asks QueryUnload, then closes. False when the handler kept the form open. An error
  // of the handler reaches the caller.
  bool Unload(std::int16_t mode = vbFormCode);
  bool IsModal() const { return modal_; }

  QDialog* dialog() const;

  std::function<void(std::int16_t& cancel, std::int16_t unloadMode)> QueryUnload;
  std::function<void()> Unloaded;
  std::function<void()> HelpFileMissing;

  // Controls make themselves known to their form (Control's constructor and destructor).
  void Register(Control* c) { controls_.push_back(c); }
  void Unregister(Control* c);

 private:
  class Window;
  friend class Window;
  void Finish();
  // A close the user asked for: QueryUnload raised as a user event.
  bool UserClose();

  std::vector<Control*> controls_;
  std::int32_t helpContextId_ = 0;
  bool modal_ = false;
};

}  // namespace pqui
