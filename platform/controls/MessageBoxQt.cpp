#include "platform/controls/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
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

}  // namespace

std::int32_t ShowQtMessageBox(const std::string& prompt, std::int32_t buttons, const std::string& title) {
  // Without a widget application on this thread no box can be shown.
  if (!WidgetApplication()) return AnswerWithoutBox(buttons);

  SystemBox box(QApplication::activeWindow());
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
