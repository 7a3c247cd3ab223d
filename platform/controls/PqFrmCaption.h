// PqFrmCaption: shows the dialog's title, both as a heading band across the top of the
// dialog and as the window title.
#pragma once
#include <string>

#include "platform/controls/Control.h"

class QLabel;

namespace pqui {

class PqFrmCaption : public Control {
 public:
  PqFrmCaption(Control* container, const std::string& caption);

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

 private:
  std::string caption_;
};

}  // namespace pqui
