/*
 * Shows a caption as plain text, or, when it holds an ampersand, as rich text with the access key
 * underlined; Caption returns the text as given.
 */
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
  const QString text = QString::fromStdString(caption);
  if (!text.contains(u'&')) {
    label()->setTextFormat(Qt::PlainText);
    label()->setText(text);
    return;
  }
  // "&E" marks an access key: shown underlined, "&&" as one ampersand.
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A lone ampersand at the very end is shown as itself; "Save && E&xit" shows "Save & Exit"
    // with the x underlined.
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      shown += text[i] == u'&' ? QStringLiteral("&amp;") : QStringLiteral("<u>") + QString(text[i]).toHtmlEscaped() + QStringLiteral("</u>");
    } else {
      // Every other character is escaped, so a "<" shows as itself under rich text.
      shown += QString(text[i]).toHtmlEscaped();
    }
  }
  label()->setTextFormat(Qt::RichText);
  label()->setText(shown);
}

std::string PqLabel::ToolTipText() const { return label()->toolTip().toStdString(); }

void PqLabel::SetToolTipText(const std::string& text) {
  label()->setToolTip(QString::fromStdString(text));
}

}  // namespace pqui
