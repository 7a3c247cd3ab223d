// PqComboBox: a drop-down pick list. Its Text is one of its items or empty.
//
// - AddItem and Clear never select: adding keeps the selection on the same item, Clear
//   leaves nothing selected; neither raises Click.
// - Setting ListIndex, or Text to an item's text, raises Click before it returns when
//   the selection changes. A choice by the user raises Click too.
// - Setting Text to a text that is no item changes nothing and fails (error 383), as
//   does a ListIndex outside -1 .. ListCount-1 (error 380). "" is such a text too when
//   no item is empty; ListIndex -1 is the way to select nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls/Control.h"

class QComboBox;

namespace pqui {

class PqComboBox : public Control {
 public:
  explicit PqComboBox(Control* container);

  void Clear();
  // Adds the text at the end, or before the item at position.
  void AddItem(const std::string& text, std::int32_t position = -1);
  std::string Text() const;
  void SetText(const std::string& text);
  std::int32_t ListIndex() const;
  void SetListIndex(std::int32_t index);
  // The item at position; "" outside the list.
  std::string List(std::int32_t position) const;
  std::int32_t ListCount() const;

  std::uint32_t BackColor() const override { return backColor_; }
  void SetBackColor(std::uint32_t color) override;

  std::function<void()> Click;

  QComboBox* comboBox() const;

 private:
  std::uint32_t backColor_ = kColorWhite;
};

}  // namespace pqui
