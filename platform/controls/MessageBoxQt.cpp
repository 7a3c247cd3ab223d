#include "platform/controls/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/controls/Application.h"

namespace pqui {

std::int32_t ShowQtMessageBox(const std::string& prompt, std::int32_t buttons, const std::string& title) {
  // Without a widget application on this thread no box can be shown.
  if (!WidgetApplication()) return AnswerWithoutBox(buttons);

  QMessageBox box(QApplication::activeWindow());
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
    return box.exec() == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return kAnswerOK;
}

}  // namespace pqui
