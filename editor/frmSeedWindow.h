// The serial-number dialog's window: the caption, the number box with its label and the
// OK and Cancel buttons. It holds the design state only; frmSeed gives the controls their
// behaviour. A window is made when the dialog loads and destroyed when it unloads.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/controls/Form.h"
#include "platform/controls/PQEDIT.h"
#include "platform/controls/PqCommandButton.h"
#include "platform/controls/PqFrmCaption.h"
#include "platform/controls/PqLabel.h"

class frmSeedWindow : public pqui::Form {
 public:
  frmSeedWindow();
  ~frmSeedWindow() override;

  pqui::PqFrmCaption PqFrmCaptionMgr;
  pqui::PqLabel Label1;
  pqui::PQEDIT txtSeed;  // at most the serial's length, kMaxCounterDigits at first
  pqui::PqCommandButton Command1;  // OK
  pqui::PqCommandButton Command2;  // Cancel

  // The keys that the focused control leaves alone (Esc among them) reach the form here,
  // with their system key codes, before the window's own handling. A handler that sets
  // KeyCode to 0 has taken the key: the window does not see it (Esc then does not close
  // the window).
  std::function<void(std::int16_t& KeyCode, std::int16_t Shift)> KeyDown;

  // Gives txtSeed the focus with its whole text selected, so that typing replaces it;
  // called before the window shows.
  void SelectNumber();

 private:
  class KeyPreview;
  void LayOut();
  KeyPreview* keyPreview_;
};
