// PqCommandButton: a push button; Click when pressed.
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
};

}  // namespace pqui
