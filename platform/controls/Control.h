// The common part of every control of the dialogs: a thin object over one Qt widget.
//
// A control answers its type name, its container (the frame, tab, picture box or form
// it sits on; the form itself has none) and, when it belongs to a control array, its
// Index. Tag, Visible and Enabled are kept by every control; BackColor only by the
// controls that have one (the others fail with error 438, as a late-bound call would).
//
// Events. A control raises its events synchronously: a value set from code raises the
// event before the setter returns, and an error of the handler reaches the code that set
// the value. An event the user causes runs its handler from the Qt event loop; an error
// there cannot travel further, so it is shown in a plain message box.
//
// Ownership. The control owns its widget and deletes it with itself; the widget's Qt
// parent only places it on the screen. When Qt has already destroyed the widget (its
// window went first), the control lets go of it silently.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <QPointer>
#include <QWidget>

namespace pqui {

class Form;

// Colours are OLE colours: 0x00BBGGRR, or 0x800000nn for the system colour nn.
inline constexpr std::uint32_t kColorWhite = 0xFFFFFF;
inline constexpr std::uint32_t kColorButtonFace = 0x8000000F;

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& TypeName() const { return typeName_; }
  // The container the control sits on; nullptr for a form.
  Control* Container() const { return container_; }
  // The control's index in its control array. Fails with error 343 for a control that
  // belongs to no array.
  std::int16_t Index() const;
  bool IsArrayElement() const { return inArray_; }

  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);

  virtual std::uint32_t BackColor() const;
  virtual void SetBackColor(std::uint32_t color);

  // The widget on the screen; layouts and tests reach Qt through it. nullptr once Qt
  // has destroyed it.
  QWidget* widget() const { return widget_.data(); }
  // The widget that children placed on this control are parented to.
  virtual QWidget* ClientWidget() const { return widget(); }

  // Form this control belongs to (itself for a form).
  Form* ParentForm() const;

  // Control arrays number their elements through this.
  void JoinArray(std::int16_t index) {
    inArray_ = true;
    index_ = index;
  }

 protected:
  Control(std::string typeName, Control* container, QWidget* widget);

  // Runs an event handler for a change the user made (see the header comment).
  static void RunUserEvent(const std::function<void()>& handler);

  // Makes the access key of a button's caption ("&A" with Alt) act once however long it is
  // held, as the space bar on a focused button does: its repeats would click again what
  // the first press has just changed (a check box would flip back and forth). The key
  // stops repeating from its first press on, under every caption the button takes.
  static void AccessKeyActsOnce(QWidget* button);

  // The widget's palette colour for an OLE colour.
  static QColor ToQColor(std::uint32_t oleColor);
  static std::uint32_t FromQColor(const QColor& color);

 private:
  std::string typeName_;
  Control* container_;
  Form* form_;
  QPointer<QWidget> widget_;
  std::string tag_;
  bool inArray_ = false;
  std::int16_t index_ = 0;
  // Visibility as set, independent of whether the window is on the screen yet.
  bool visible_ = true;
};

}  // namespace pqui
