#include "platform/controls/PqCommandButton.h"

#include <QPushButton>

namespace pqui {

PqCommandButton::PqCommandButton(Control* container, const std::string& caption)
    : Control("PqCommandButton", container,
              new QPushButton(QString::fromStdString(caption), container ? container->ClientWidget() : nullptr)) {
  button()->setAutoDefault(false);
  QObject::connect(button(), &QPushButton::clicked, button(), [this] { RunUserEvent(Click); });
}

QPushButton* PqCommandButton::button() const { return static_cast<QPushButton*>(widget()); }

std::string PqCommandButton::Caption() const { return button()->text().toStdString(); }

void PqCommandButton::SetCaption(const std::string& caption) {
  button()->setText(QString::fromStdString(caption));
}

}  // namespace pqui
