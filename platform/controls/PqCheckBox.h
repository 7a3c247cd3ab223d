// PqCheckBox: Value 0 (off) or 1 (on). Setting Value to another value raises Click
// before it returns; so does a click by the user. The access key of the caption, held
// down, clicks once.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls/Control.h"

class QCheckBox;

namespace pqui {

class PqCheckBox : public Control {
 public:
  PqCheckBox(Control* container, const std::string& caption);

  std::int16_t Value() const;
  // 0 or 1; anything else fails with error 380.
  void SetValue(std::int16_t value);
  std::string Caption() const;
  void SetCaption(const std::string& caption);

  std::function<void()> Click;

  QCheckBox* checkBox() const;
};

}  // namespace pqui
