// PQEDIT: a one-line edit box. Setting Text to another text raises Change before it
// returns; so does typing. LostFocus is raised when the focus moves from the box to
// another control or nowhere; not while its window is merely deactivated (a message box
// or another window comes to the front) or a popup is open, since the box keeps the
// focus of its window then.
//
// MaxLength counts characters; 0 means no limit. It limits what the user types or
// pastes; a text set from code is taken whole, and lowering the limit keeps the text.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls/Control.h"

class QLineEdit;

namespace pqui {

class PQEDIT : public Control {
 public:
  explicit PQEDIT(Control* container);
  ~PQEDIT() override;

  std::string Text() const;
  void SetText(const std::string& text);
  std::int32_t MaxLength() const { return maxLength_; }
  void SetMaxLength(std::int32_t length);
  bool Locked() const;
  void SetLocked(bool locked);

  std::uint32_t BackColor() const override { return backColor_; }
  void SetBackColor(std::uint32_t color) override;

  std::function<void()> Change;
  std::function<void()> LostFocus;

  QLineEdit* lineEdit() const;

 private:
  class FocusWatch;
  class LengthLimit;
  FocusWatch* focusWatch_;
  std::int32_t maxLength_ = 0;
  std::uint32_t backColor_ = kColorWhite;
};

}  // namespace pqui
