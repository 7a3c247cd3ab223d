#include "platform/controls/Form.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>

#include "platform/controls/Help.h"

namespace pqui {

class Form::Window : public QDialog {
 public:
  explicit Window(Form* form) : form_(form) { setAttribute(Qt::WA_DeleteOnClose, false); }

  bool closing = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (closing || form_->UserClose()) {
      e->accept();
    } else {
      e->ignore();
    }
  }
  void reject() override {
    // Esc: a form closes by its close box or from code only. A form that gives Esc a
    // meaning (a Cancel of its own) handles the key itself.
  }
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->isAutoRepeat()) {
      // The default button answers a fresh press of Enter only: a key held since before
      // the form showed (it opened the form) confirms nothing.
      e->accept();
      return;
    }
    if (e->key() == Qt::Key_F1) {
      e->accept();
      // Held down, F1 opens the help once: a repeat would open another viewer.
      if (e->isAutoRepeat()) return;
      if (!ShowHelp(AppHelpFile(), form_->HelpContextID())) RunUserEvent(form_->HelpFileMissing);
      return;
    }
    QDialog::keyPressEvent(e);
  }

 private:
  Form* form_;
};

Form::Form(std::string typeName) : Control(std::move(typeName), nullptr, new Window(this)) {}

Form::~Form() {
  // Controls are members of the derived form and are gone by now; the window goes with
  // the base class.
}

QDialog* Form::dialog() const { return static_cast<QDialog*>(widget()); }

void Form::Unregister(Control* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

void Form::ShowModal() {
  auto* w = static_cast<Window*>(widget());
  if (!w) return;
  modal_ = true;
  w->closing = false;
  w->exec();
  modal_ = false;
}

void Form::Show() {
  auto* w = static_cast<Window*>(widget());
  if (!w) return;
  w->closing = false;
  w->show();
}

bool Form::Unload(std::int16_t mode) {
  std::int16_t cancel = 0;
  if (QueryUnload) QueryUnload(cancel, mode);
  if (cancel) return false;
  Finish();
  return true;
}

bool Form::UserClose() {
  bool closed = false;
  RunUserEvent([&] { closed = Unload(vbFormControlMenu); });
  return closed;
}

void Form::Finish() {
  auto* w = static_cast<Window*>(widget());
  if (!w) return;
  w->closing = true;
  if (modal_) {
    w->done(0);
  } else {
    w->hide();
  }
  if (Unloaded) Unloaded();
}

}  // namespace pqui
