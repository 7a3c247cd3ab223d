#include "platform/controls/Toolbar.h"

#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <QToolBar>

#include "platform/com/error.h"
#include "platform/controls/ImageList.h"

namespace pqui {

// Raises the button's click for its key itself, so that the click can tell it came from
// the key.
class Button::KeyWatch : public QObject {
 public:
  explicit KeyWatch(Button* button) : QObject(button->action_), button_(button) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // An ambiguous key is the action's own to refuse.
    if (e->type() != QEvent::Shortcut || static_cast<QShortcutEvent*>(e)->isAmbiguous())
      return QObject::eventFilter(watched, e);
    // The click's handler (which may ask a modal question) runs inside activate; the
    // button goes with its action, so the flag is reset only while the action is there.
    const QPointer<QAction> action = button_->action_;
    button_->clickedByKey_ = true;
    action->activate(QAction::Trigger);
    if (action) button_->clickedByKey_ = false;
    return true;
  }

 private:
  Button* button_;
};

bool Button::Enabled() const { return action_->isEnabled(); }

void Button::SetEnabled(bool enabled) { action_->setEnabled(enabled); }

std::string Button::Caption() const { return action_->text().toStdString(); }

std::string Button::ToolTipText() const { return action_->toolTip().toStdString(); }

QKeySequence Button::Shortcut() const { return action_->shortcut(); }

void Button::SetShortcut(const QKeySequence& key) {
  // The window's key, not the toolbar's: the toolbar never has the focus.
  action_->setShortcutContext(Qt::WindowShortcut);
  // Held down, the key clicks once. Its repeats would click again what the first press
  // has just changed: Esc held on after it closed a drop-down would drop the edit.
  action_->setAutoRepeat(false);
  action_->setShortcut(key);
  if (!keyWatch_) {
    keyWatch_ = new KeyWatch(this);
    action_->installEventFilter(keyWatch_);
  }
  QString tip = QString::fromStdString(toolTip_);
  if (!key.isEmpty()) tip += QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QStringLiteral(")");
  action_->setToolTip(tip);
}

Toolbar::Toolbar(Control* container)
    : Control("Toolbar", container, new QToolBar(container ? container->ClientWidget() : nullptr)) {
  toolBar()->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolBar()->setMovable(false);
  toolBar()->setFloatable(false);
}

QToolBar* Toolbar::toolBar() const { return static_cast<QToolBar*>(widget()); }

Button& Toolbar::AddButton(const std::string& key, const std::string& caption, int image,
                           const std::string& toolTip) {
  QAction* action = toolBar()->addAction(QString::fromStdString(caption));
  action->setToolTip(QString::fromStdString(toolTip));
  buttons_.push_back(std::unique_ptr<Button>(new Button(key, action, image, toolTip)));
  Button* button = buttons_.back().get();
  if (images_) action->setIcon(images_->Icon(image));
  QObject::connect(action, &QAction::triggered, toolBar(), [this, button] {
    RunUserEvent([&] {
      if (ButtonClick) ButtonClick(*button);
    });
  });
  return *button;
}

Button& Toolbar::Buttons(const std::string& key) const {
  for (const auto& b : buttons_) {
    if (b->key_ == key) return *b;
  }
  throw pqcom::ComError(35601, "Element not found");
}

void Toolbar::SetImageList(ImageList* images) {
  images_ = images;
  if (images) toolBar()->setIconSize(QSize(images->ImageWidth(), images->ImageHeight()));
  for (const auto& b : buttons_) b->action_->setIcon(images ? images->Icon(b->image_) : QIcon());
}

}  // namespace pqui
