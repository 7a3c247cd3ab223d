// PqFrame: a captioned frame that holds other controls.
#pragma once
#include <string>

#include "platform/controls/Control.h"

class QGroupBox;

namespace pqui {

class PqFrame : public Control {
 public:
  PqFrame(Control* container, const std::string& caption);

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  QGroupBox* groupBox() const;
};

}  // namespace pqui
