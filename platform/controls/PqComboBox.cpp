#include "platform/controls/PqComboBox.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "platform/com/error.h"

namespace pqui {

PqComboBox::PqComboBox(Control* container)
    : Control("PqComboBox", container, new QComboBox(container ? container->ClientWidget() : nullptr)) {
  QComboBox* box = comboBox();
  box->setEditable(false);
  box->setCurrentIndex(-1);
  // Changes made from code block the signal and raise Click themselves.
  QObject::connect(box, &QComboBox::currentIndexChanged, box,
                   [this](int) { RunUserEvent(Click); });
  SetBackColor(kColorWhite);
}

QComboBox* PqComboBox::comboBox() const { return static_cast<QComboBox*>(widget()); }

void PqComboBox::Clear() {
  QComboBox* box = comboBox();
  QSignalBlocker block(box);
  box->clear();
  box->setCurrentIndex(-1);
}

void PqComboBox::AddItem(const std::string& text, std::int32_t position) {
  QComboBox* box = comboBox();
  QSignalBlocker block(box);
  const int selected = box->currentIndex();
  const int count = box->count();
  if (position < -1 || position > count) throw pqcom::ComError(5);
  const int at = position < 0 ? count : position;
  box->insertItem(at, QString::fromStdString(text));
  // Qt selects the first item added to an empty box and moves the selection as items
  // come in before it; the list keeps its selection on the same item instead.
  box->setCurrentIndex(selected < 0 ? -1 : (at <= selected ? selected + 1 : selected));
}

std::string PqComboBox::Text() const {
  QComboBox* box = comboBox();
  return box->currentIndex() < 0 ? std::string() : box->currentText().toStdString();
}

void PqComboBox::SetText(const std::string& text) {
  QComboBox* box = comboBox();
  const int found = box->findText(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
  // The empty text is no exception: a list without an empty item keeps its selection.
  if (found < 0) throw pqcom::ComError(383, "'Text' property is read-only");
  SetListIndex(found);
}

std::int32_t PqComboBox::ListIndex() const { return comboBox()->currentIndex(); }

void PqComboBox::SetListIndex(std::int32_t index) {
  QComboBox* box = comboBox();
  if (index < -1 || index >= box->count()) throw pqcom::ComError(380, "Invalid property value");
  const int before = box->currentIndex();
  {
    QSignalBlocker block(box);
    box->setCurrentIndex(index);
  }
  if (box->currentIndex() != before && Click) Click();
}

std::string PqComboBox::List(std::int32_t position) const {
  QComboBox* box = comboBox();
  if (position < 0 || position >= box->count()) return {};
  return box->itemText(position).toStdString();
}

std::int32_t PqComboBox::ListCount() const { return comboBox()->count(); }

void PqComboBox::SetBackColor(std::uint32_t color) {
  backColor_ = color;
  QComboBox* box = comboBox();
  QPalette pal = box->palette();
  pal.setColor(QPalette::Base, ToQColor(color));
  pal.setColor(QPalette::Button, ToQColor(color));
  box->setPalette(pal);
}

}  // namespace pqui
