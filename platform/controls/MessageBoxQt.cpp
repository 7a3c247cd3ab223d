#include "platform/controls/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>

#include "platform/controls/Application.h"

namespace pqui {

namespace {

// Esc and the close box answer a box as the system's box does: Cancel, or OK when OK is
// the only button. A box that asks Yes or No without Cancel has no such answer: it is
// answered only by Yes or No, so that Esc, pressed to back out, is never taken for No.
class SystemBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  bool yesOrNoOnly = false;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (yesOrNoOnly && e->matches(QKeySequence::Cancel)) {
      e->accept();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    // Closes made by an answer never come here; this is the user's close box.
    if (yesOrNoOnly) {
      e->ignore();
      return;
    }
    QMessageBox::closeEvent(e);
  }
};

// A key held down since before the box showed (Enter on the button that asked) answers
// nothing: its repeats reach the box but press none of its buttons.
class HeldKeys : public QObject {
 public:
  explicit HeldKeys(QWidget* box) : box_(box) { QCoreApplication::instance()->installEventFilter(this); }
  ~HeldKeys() override { QCoreApplication::instance()->removeEventFilter(this); }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(e)->isAutoRepeat()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->window() == box_;
  }

 private:
  QWidget* box_;
};

}  // namespace

std::int32_t ShowQtMessageBox(const std::string& prompt, std::int32_t buttons, const std::string& title) {
  // Without a widget application on this thread no box can be shown.
  if (!WidgetApplication()) return AnswerWithoutBox(buttons);

  SystemBox box(QApplication::activeWindow());
  const HeldKeys heldKeys(&box);
  box.setWindowTitle(QString::fromStdString(title));
  box.setText(QString::fromStdString(prompt));
  switch (buttons & 0x70) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  if (IsYesNoCancel(buttons)) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    return answer == QMessageBox::Yes ? kAnswerYes : answer == QMessageBox::No ? kAnswerNo : kAnswerCancel;
  }
  if (IsYesNo(buttons)) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.yesOrNoOnly = true;
    return box.exec() == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return kAnswerOK;
}

}  // namespace pqui
