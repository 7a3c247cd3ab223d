#include "platform/controls/PqLabel.h"

#include <QLabel>

namespace pqui {

PqLabel::PqLabel(Control* container, const std::string& caption)
    : Control("PqLabel", container, new QLabel(container ? container->ClientWidget() : nullptr)) {
  label()->setTextFormat(Qt::PlainText);
  SetCaption(caption);
}

QLabel* PqLabel::label() const { return static_cast<QLabel*>(widget()); }

std::string PqLabel::Caption() const { return caption_; }

void PqLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  label()->setText(QString::fromStdString(caption));
}

std::string PqLabel::ToolTipText() const { return label()->toolTip().toStdString(); }

void PqLabel::SetToolTipText(const std::string& text) {
  label()->setToolTip(QString::fromStdString(text));
}

}  // namespace pqui
