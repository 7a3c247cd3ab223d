#include "platform/controls/PqCommandButton.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace pqui {

// Enter on the button that has the focus. Left to Qt, a button that is not the dialog's
// default would pass the key on to the dialog, which presses its default button: Enter
// on Cancel would confirm.
class PqCommandButton::EnterKey : public QObject {
 public:
  explicit EnterKey(QPushButton* button) : QObject(button), button_(button) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return QObject::eventFilter(watched, e);
    // A repeat is the same press still held: it pressed the button already, or was held
    // since before the button had the focus.
    if (!key->isAutoRepeat() && button_->isEnabled()) button_->click();
    return true;
  }

 private:
  QPushButton* button_;
};

PqCommandButton::PqCommandButton(Control* container, const std::string& caption)
    : Control("PqCommandButton", container,
              new QPushButton(QString::fromStdString(caption), container ? container->ClientWidget() : nullptr)) {
  button()->setAutoDefault(false);
  button()->installEventFilter(new EnterKey(button()));
  AccessKeyActsOnce(button());
  QObject::connect(button(), &QPushButton::clicked, button(), [this] { RunUserEvent(Click); });
}

QPushButton* PqCommandButton::button() const { return static_cast<QPushButton*>(widget()); }

std::string PqCommandButton::Caption() const { return button()->text().toStdString(); }

void PqCommandButton::SetCaption(const std::string& caption) {
  button()->setText(QString::fromStdString(caption));
}

}  // namespace pqui
