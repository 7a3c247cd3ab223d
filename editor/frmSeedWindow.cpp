/*
 * Builds the serial-number dialog's window. The constructor makes the caption, the label, the
 * number box and two buttons, limits the box to kMaxCounterDigits, installs a key filter on the
 * dialog and lays the controls out. The filter turns Qt key presses into system key codes and a
 * shift mask and hands them to KeyDown. It swallows the key when the handler sets the code to
 * zero.
 */
#include "editor/frmSeedWindow.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/CounterNumber.h"

using namespace pqui;

// Sees the key presses that reach the window itself.
class frmSeedWindow::KeyPreview : public QObject {
 public:
  explicit KeyPreview(frmSeedWindow* form) : QObject(form->dialog()), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Only key presses go further, and only while a handler is set; every other event gets the
    // default handling.
    if (e->type() != QEvent::KeyPress || !form_->KeyDown) return QObject::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    // Keys whose system code is plain: Esc, Enter, blank, digits and letters; the rest
    // pass untouched.
    std::int16_t code = 0;
    const int k = key->key();
    if (k == Qt::Key_Escape) {
      code = 27;
    } else if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      code = 13;
    } else if (k == Qt::Key_Space || (k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) {
      // Qt's codes for the space, the digits and the capital letters equal the system codes (space
      // 32, digit 0 is 48, A is 65), so they pass unchanged.
      code = static_cast<std::int16_t>(k);
    } else {
      return QObject::eventFilter(watched, e);
    }
    // Bit 1 is Shift, 2 is Ctrl and 4 is Alt, so Ctrl+Shift gives 3.
    std::int16_t shift = 0;
    if (key->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (key->modifiers() & Qt::ControlModifier) shift |= 2;
    if (key->modifiers() & Qt::AltModifier) shift |= 4;
    bool taken = false;
    // The handler runs inside RunUserEvent. If it leaves the code at 0, the key counts as taken,
    // and returning true keeps the dialog from seeing it.
    RunUserEvent([&] {
      form_->KeyDown(code, shift);
      taken = code == 0;
    });
    return taken || QObject::eventFilter(watched, e);
  }

 private:
  frmSeedWindow* form_;
};

frmSeedWindow::frmSeedWindow()
    : Form("frmSeed"),
      PqFrmCaptionMgr(this, "修改流水号"),
      Label1(this, "流水号:"),
      txtSeed(this),
      Command1(this, "确定(&O)"),
      Command2(this, "取消(&C)"),
      keyPreview_(new KeyPreview(this)) {
  txtSeed.SetMaxLength(static_cast<std::int32_t>(kMaxCounterDigits));
  txtSeed.SetExcludedChars(pqui::kEditExcludedChars);
  dialog()->installEventFilter(keyPreview_);
  LayOut();
}

frmSeedWindow::~frmSeedWindow() = default;

void frmSeedWindow::SelectNumber() {
  // The focus a hidden window's widget takes is the one it has when the window shows.
  txtSeed.lineEdit()->setFocus(Qt::OtherFocusReason);
  txtSeed.lineEdit()->selectAll();
}

void frmSeedWindow::LayOut() {
  QDialog* dlg = dialog();
  dlg->setObjectName("frmSeed");
  dlg->setModal(true);
  dlg->resize(320, 150);
  dlg->setMinimumSize(280, 140);

  auto* outer = new QVBoxLayout(dlg);
  outer->setContentsMargins(0, 0, 0, 10);
  outer->setSpacing(10);
  outer->addWidget(PqFrmCaptionMgr.widget());

  auto* row = new QHBoxLayout;
  row->setContentsMargins(14, 0, 14, 0);
  row->setSpacing(8);
  row->addWidget(Label1.widget());
  row->addWidget(txtSeed.widget(), 1);
  outer->addLayout(row);
  outer->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(14, 0, 14, 0);
  buttons->addStretch(1);
  for (PqCommandButton* b : {&Command1, &Command2}) {
    b->widget()->setMinimumWidth(84);
    buttons->addWidget(b->widget());
  }
  // Enter in the number box confirms.
  Command1.button()->setDefault(true);
  outer->addLayout(buttons);
}
