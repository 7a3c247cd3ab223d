// PictureBox: a plain container (the dialog keeps its toolbar in one).
#pragma once

#include "platform/controls/Control.h"

namespace pqui {

class PictureBox : public Control {
 public:
  explicit PictureBox(Control* container);
};

}  // namespace pqui
