// PqLabel: a text on the form, with an optional tooltip.
#pragma once
#include <string>

#include "platform/controls/Control.h"

class QLabel;

namespace pqui {

class PqLabel : public Control {
 public:
  PqLabel(Control* container, const std::string& caption);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  std::string ToolTipText() const;
  void SetToolTipText(const std::string& text);

  QLabel* label() const;

 private:
  std::string caption_;
};

}  // namespace pqui
