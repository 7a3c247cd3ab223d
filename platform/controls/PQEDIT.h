// PQEDIT: a one-line edit box. Setting Text to another text raises Change before it
// returns; so does typing. LostFocus is raised when the focus moves from the box to
// another control or nowhere; not while its window is merely deactivated (a message box
// or another window comes to the front) or a popup is open, since the box keeps the
// focus of its window then.
//
// MaxLength counts characters; 0 means no limit. It limits what the user types or
// pastes, never what the user deletes: Backspace and Delete work on a text longer than
// the limit. A text set from code is taken whole, and lowering the limit keeps the text.
// ExcludedChars are characters the user cannot type or paste into the box (an edit that
// brings one in is refused whole); a text set from code keeps them. Control characters (a
// line break, a tab) are refused so in every box: the box holds one line, and a line break
// pasted with a rule's constant text would go into every code made from the rule.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <QString>

#include "platform/controls/Control.h"

class QLineEdit;

namespace pqui {

// The characters the dialogs' edit boxes exclude from what the user types.
inline constexpr char kEditExcludedChars[] = "<>'\"|&";

class PQEDIT : public Control {
 public:
  explicit PQEDIT(Control* container);
  ~PQEDIT() override;

  std::string Text() const;
  void SetText(const std::string& text);
  std::int32_t MaxLength() const { return maxLength_; }
  void SetMaxLength(std::int32_t length);
  std::string ExcludedChars() const;
  void SetExcludedChars(const std::string& chars);
  bool Locked() const;
  void SetLocked(bool locked);
  // True when the user has changed the text since code last set it (and has not undone
  // the change).
  bool Modified() const;

  std::uint32_t BackColor() const override { return backColor_; }
  void SetBackColor(std::uint32_t color) override;

  std::function<void()> Change;
  std::function<void()> LostFocus;

  QLineEdit* lineEdit() const;

 private:
  class FocusWatch;
  class EditFilter;
  FocusWatch* focusWatch_;
  std::int32_t maxLength_ = 0;
  QString excluded_;
  // The text as it stood before the edit Qt is asking about.
  QString lastText_;
  std::uint32_t backColor_ = kColorWhite;
};

}  // namespace pqui
