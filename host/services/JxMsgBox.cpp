#include "host/services/JxMsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "platform/msgbox/MessageBoxScript.h"

namespace pqhost {

namespace {

std::int32_t ShowQtBox(const std::string& prompt, std::int32_t buttons, const std::string& title) {
  // Widgets need a QApplication and its thread; a plain core or GUI application, or
  // another thread, cannot show the box.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || app->thread() != QThread::currentThread()) return pqui::AnswerWithoutBox(buttons);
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
  if (pqui::IsYesNo(buttons)) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? pqui::kAnswerYes : pqui::kAnswerNo;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return pqui::kAnswerOK;
}

}  // namespace

const pqcom::DispatchTable<JxMsgBox>& JxMsgBox::Members() {
  static const auto table = pqcom::DispatchTable<JxMsgBox>().Method(
      "ShowMsgBox", 1, [](JxMsgBox&, std::span<pqcom::Variant> args) {
        const std::string prompt = pqcom::Arg(args, 0).ToText();
        const pqcom::Variant& buttonsArg = pqcom::Arg(args, 1);
        const pqcom::Variant& titleArg = pqcom::Arg(args, 2);
        const std::int32_t buttons = buttonsArg.IsMissing() ? 0 : buttonsArg.ToLong();
        const std::string title = titleArg.IsMissing() ? std::string() : titleArg.ToText();
        std::int32_t answer = pqui::ScriptedMessageBox("host", prompt, buttons, title);
        if (answer < 0) answer = ShowQtBox(prompt, buttons, title);
        return pqcom::Variant(answer);
      });
  return table;
}

}  // namespace pqhost
