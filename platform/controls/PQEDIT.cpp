#include "platform/controls/PQEDIT.h"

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

// The maximum length limits what the user types or pastes, as an edit box's text limit
// does; a text set from code is taken whole, and lowering the limit keeps the text.
class PQEDIT::LengthLimit : public QValidator {
 public:
  LengthLimit(PQEDIT* edit, QObject* parent) : QValidator(parent), edit_(edit) {}
  State validate(QString& input, int&) const override {
    const std::int32_t max = edit_->MaxLength();
    return max > 0 && input.size() > max ? Invalid : Acceptable;
  }

 private:
  PQEDIT* edit_;
};

PQEDIT::PQEDIT(Control* container)
    : Control("PQEDIT", container, new QLineEdit(container ? container->ClientWidget() : nullptr)),
      focusWatch_(new FocusWatch(this)) {
  QLineEdit* e = lineEdit();
  e->installEventFilter(focusWatch_);
  e->setValidator(new LengthLimit(this, e));
  QObject::connect(e, &QLineEdit::textChanged, e, [this](const QString&) { RunUserEvent(Change); });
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
    e->setText(QString::fromStdString(text));
  }
  if (e->text() != before && Change) Change();
}

void PQEDIT::SetMaxLength(std::int32_t length) {
  if (length < 0) throw pqcom::ComError(380, "Invalid property value");
  maxLength_ = length;
}

bool PQEDIT::Locked() const { return lineEdit()->isReadOnly(); }

void PQEDIT::SetLocked(bool locked) { lineEdit()->setReadOnly(locked); }

void PQEDIT::SetBackColor(std::uint32_t color) {
  backColor_ = color;
  QLineEdit* e = lineEdit();
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, ToQColor(color));
  e->setPalette(pal);
}

}  // namespace pqui
