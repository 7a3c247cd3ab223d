/*
 * Wraps a Qt group box whose title is the frame's caption; Caption reads it back from the box
 * rather than keeping a copy of its own.
 */
#include "platform/controls/PqFrame.h"

#include <QGroupBox>

namespace pqui {

PqFrame::PqFrame(Control* container, const std::string& caption)
    : Control("PqFrame", container,
              new QGroupBox(QString::fromStdString(caption), container ? container->ClientWidget() : nullptr)) {}

QGroupBox* PqFrame::groupBox() const { return static_cast<QGroupBox*>(widget()); }

std::string PqFrame::Caption() const { return groupBox()->title().toStdString(); }

void PqFrame::SetCaption(const std::string& caption) {
  groupBox()->setTitle(QString::fromStdString(caption));
}

}  // namespace pqui
