// PqCommandButton: a push button; Click when pressed: by the mouse, by the space bar, and
// by Enter while the button has the focus (as the system's buttons take it), whichever
// button is the dialog's default. Held down, Enter or the caption's access key presses
// once: its repeats press nothing.
#pragma once
#include <functional>
#include <string>

#include "platform/controls/Control.h"

class QPushButton;

namespace pqui {

class PqCommandButton : public Control {
 public:
  PqCommandButton(Control* container, const std::string& caption);

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  std::function<void()> Click;

  QPushButton* button() const;

 private:
  class EnterKey;
};

}  // namespace pqui
