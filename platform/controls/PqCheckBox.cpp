/*
 * Wraps a Qt check box: user toggles reach Click through RunUserEvent, while SetValue blocks the
 * toggle signal and raises Click itself, so each change raises Click once.
 */
#include "platform/controls/PqCheckBox.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include "platform/com/error.h"

namespace pqui {

PqCheckBox::PqCheckBox(Control* container, const std::string& caption)
    : Control("PqCheckBox", container,
              new QCheckBox(QString::fromStdString(caption), container ? container->ClientWidget() : nullptr)) {
  QObject::connect(checkBox(), &QCheckBox::toggled, checkBox(), [this](bool) { RunUserEvent(Click); });
  AccessKeyActsOnce(checkBox());
}

QCheckBox* PqCheckBox::checkBox() const { return static_cast<QCheckBox*>(widget()); }

std::int16_t PqCheckBox::Value() const { return checkBox()->isChecked() ? 1 : 0; }

void PqCheckBox::SetValue(std::int16_t value) {
  if (value != 0 && value != 1) throw pqcom::ComError(380, "Invalid property value");
  // Setting the value it already has changes nothing and raises no Click.
  if (value == Value()) return;
  {
    // Blocked so the toggled signal adds no second Click to the one raised below.
    QSignalBlocker block(checkBox());
    checkBox()->setChecked(value == 1);
  }
  if (Click) Click();
}

std::string PqCheckBox::Caption() const { return checkBox()->text().toStdString(); }

void PqCheckBox::SetCaption(const std::string& caption) {
  checkBox()->setText(QString::fromStdString(caption));
}

}  // namespace pqui
