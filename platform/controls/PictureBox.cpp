/*
 * Creates the picture box as a bare widget in its container's client widget, or parentless without
 * one.
 */
#include "platform/controls/PictureBox.h"

#include <QWidget>

namespace pqui {

PictureBox::PictureBox(Control* container)
    : Control("PictureBox", container, new QWidget(container ? container->ClientWidget() : nullptr)) {}

}  // namespace pqui
