/*
 * Builds a bold, enlarged heading label on its own fill colour and copies its caption into the
 * title of the window that holds it.
 */
#include "platform/controls/PqFrmCaption.h"

#include <QLabel>

namespace pqui {

PqFrmCaption::PqFrmCaption(Control* container, const std::string& caption)
    : Control("PqFrmCaption", container, new QLabel(container ? container->ClientWidget() : nullptr)) {
  auto* band = static_cast<QLabel*>(widget());
  band->setTextFormat(Qt::PlainText);
  QFont f = band->font();
  f.setBold(true);
  // The point size grows by 1.35: a 10-point font becomes 13.5 points.
  f.setPointSizeF(f.pointSizeF() * 1.35);
  band->setFont(f);
  band->setContentsMargins(12, 8, 12, 8);
  band->setAutoFillBackground(true);
  QPalette pal = band->palette();
  pal.setColor(QPalette::Window, QColor(0xF3, 0xF6, 0xFA));
  pal.setColor(QPalette::WindowText, QColor(0x1F, 0x3A, 0x5F));
  band->setPalette(pal);
  SetCaption(caption);
}

void PqFrmCaption::SetCaption(const std::string& caption) {
  caption_ = caption;
  const QString text = QString::fromStdString(caption);
  static_cast<QLabel*>(widget())->setText(text);
  if (QWidget* w = widget()) {
    // The title is set only here, so moving the band into another window later leaves that
    // window's title as it was.
    if (QWidget* top = w->window()) top->setWindowTitle(text);
  }
}

}  // namespace pqui
