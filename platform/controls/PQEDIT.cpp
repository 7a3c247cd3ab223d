#include "platform/controls/PQEDIT.h"

#include <algorithm>

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QValidator>

#include "platform/com/error.h"

namespace pqui {

class PQEDIT::FocusWatch : public QObject {
 public:
  explicit FocusWatch(PQEDIT* edit) : QObject(edit->widget()), edit_(edit) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // The box keeps the focus of its window while another window is active (a message
    // box, another application) or a popup is open; the focus comes back to it
    // afterwards, so the user has not left it.
    if (e->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        RunUserEvent(edit_->LostFocus);
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  PQEDIT* edit_;
};

// What the user may do to the text: typing (pasting is typing) may not take it past the
// maximum length nor bring in an excluded or a control character; deleting is always
// allowed, also from a text longer than the limit. A text set from code is taken whole,
// and lowering the limit keeps the text.
//
// Qt asks after each edit whether the new text stands; the text before the edit is the
// one this validator last let stand (or code set).
class PQEDIT::EditFilter : public QValidator {
 public:
  EditFilter(PQEDIT* edit, QObject* parent) : QValidator(parent), edit_(edit) {}
  State validate(QString& input, int&) const override {
    const QString& before = edit_->lastText_;
    if (input == before) return Acceptable;
    // An edit replaces one stretch of the old text (empty for a plain insertion) by what
    // was typed or pasted (empty for a plain deletion).
    const qsizetype shorter = std::min(input.size(), before.size());
    qsizetype head = 0;
    while (head < shorter && input[head] == before[head]) ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && input[input.size() - 1 - tail] == before[before.size() - 1 - tail]) ++tail;
    for (QChar c : QStringView(input).mid(head, input.size() - head - tail)) {
      if (edit_->excluded_.contains(c) || c.category() == QChar::Other_Control) return Invalid;
    }
    // A text that does not grow may stay over the limit it was already over.
    const std::int32_t max = edit_->MaxLength();
    return max > 0 && input.size() > max && input.size() >= before.size() ? Invalid : Acceptable;
  }

 private:
  PQEDIT* edit_;
};

PQEDIT::PQEDIT(Control* container)
    : Control("PQEDIT", container, new QLineEdit(container ? container->ClientWidget() : nullptr)),
      focusWatch_(new FocusWatch(this)) {
  QLineEdit* e = lineEdit();
  e->installEventFilter(focusWatch_);
  e->setValidator(new EditFilter(this, e));
  QObject::connect(e, &QLineEdit::textChanged, e, [this](const QString& text) {
    lastText_ = text;
    RunUserEvent(Change);
  });
  SetMaxLength(0);
  SetBackColor(kColorWhite);
}

PQEDIT::~PQEDIT() {
  if (QLineEdit* e = lineEdit()) e->removeEventFilter(focusWatch_);
}

QLineEdit* PQEDIT::lineEdit() const { return static_cast<QLineEdit*>(widget()); }

std::string PQEDIT::Text() const { return lineEdit()->text().toStdString(); }

void PQEDIT::SetText(const std::string& text) {
  QLineEdit* e = lineEdit();
  const QString before = e->text();
  {
    QSignalBlocker block(e);
    lastText_ = QString::fromStdString(text);
    e->setText(lastText_);
    lastText_ = e->text();
  }
  if (e->text() != before && Change) Change();
}

void PQEDIT::SetMaxLength(std::int32_t length) {
  if (length < 0) throw pqcom::ComError(380, "Invalid property value");
  maxLength_ = length;
}

void PQEDIT::SetExcludedChars(const std::string& chars) { excluded_ = QString::fromStdString(chars); }

std::string PQEDIT::ExcludedChars() const { return excluded_.toStdString(); }

bool PQEDIT::Locked() const { return lineEdit()->isReadOnly(); }

void PQEDIT::SetLocked(bool locked) { lineEdit()->setReadOnly(locked); }

bool PQEDIT::Modified() const { return lineEdit()->isModified(); }

void PQEDIT::SetBackColor(std::uint32_t color) {
  backColor_ = color;
  QLineEdit* e = lineEdit();
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, ToQColor(color));
  e->setPalette(pal);
}

}  // namespace pqui
