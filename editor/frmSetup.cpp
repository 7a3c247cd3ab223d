// The rule editor's shell: loading, showing and unloading the dialog, its exit and help
// buttons, and switching the controls of a container.
#include "editor/frmSetup.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>

#include "editor/HelpFileMissing.h"
#include "editor/frmSetupWindow.h"
#include "engine/ModGolbal.h"
#include "engine/ModuleState.h"
#include "platform/com/error.h"
#include "platform/controls/Help.h"
#include "platform/controls/MessageBox.h"
#include "platform/controls/Screen.h"

using pqui::Control;

namespace {
constexpr std::int32_t kHelpContext = 90100077;
}  // namespace

frmSetup::frmSetup() = default;

frmSetup::~frmSetup() {
  // The object ends with the thread's module state: no call goes out to the host now.
  loaded_ = false;
  window_.reset();
  Form_Terminate();
}

// ---- showing ----

bool frmSetup::IsShown() const {
  const QDialog* shown = IsLoaded() ? window_->dialog() : nullptr;
  return shown && shown->isVisible();
}

void frmSetup::Load() {
  if (IsShown()) throw pqcom::ComError(400, "Form already displayed; can't show modally");
  // A window left hidden by an earlier non-modal showing goes first.
  ReleaseWindow();
  window_ = std::make_unique<frmSetupWindow>();
  loaded_ = true;
  Wire();
  try {
    Form_Load();
  } catch (...) {
    ReleaseWindow();
    throw;
  }
}

void frmSetup::ShowModal() {
  Load();
  window_->ShowModal();
  ReleaseWindow();
}

void frmSetup::Show() {
  Load();
  window_->Show();
}

bool frmSetup::Unload() {
  if (!IsLoaded()) return true;
  return window_->Unload(pqui::vbFormCode);
}

void frmSetup::ReleaseWindow() {
  // Still loaded: the window goes without Form_QueryUnload (the host ended the modal
  // loop, the application is going away, a new load replaces it).
  const bool withoutUnload = window_ && loaded_;
  loaded_ = false;
  window_.reset();
  if (withoutUnload) EndEditWithoutUnload();
}

void frmSetup::Wire() {
  frmSetupWindow& w = *window_;
  w.QueryUnload = [this](std::int16_t& cancel, std::int16_t mode) { Form_QueryUnload(cancel, mode); };
  w.Unloaded = [this] { loaded_ = false; };
  w.cmdOK.Click = [this] { cmdOK_Click(); };
  w.cmdHelp.Click = [this] { cmdHelp_Click(); };
  w.HelpFileMissing = [] { ShowHelpFileMissing(); };
  w.tvwSetup.Expand = [this](pqui::Node& node) { tvwSetup_Expand(node); };
  w.tvwNumber.Expand = [this](pqui::Node& node) { tvwNumber_Expand(node); };
  WireRuleData();
  WireEditMode();
  WireContrapose();
  WireHistory();
}

// ---- event handlers ----

void frmSetup::Form_Load() {
  frmSetupWindow& w = *window_;
  LoadStartedSubsystems();
  w.tvwSetup.SetImageList(&w.ImageList1);
  w.tvwPrefix.SetImageList(&w.ImageList1);
  w.tvwNumber.SetImageList(&w.ImageList1);
  InitCaptions();
  w.SSTab1.SetTab(0);
  LoadBillTypeTree();
  LoadPrefixObjectTree();
  EnableContainerControls(w.fraSetup, false);
  // The locale id is the one the captions' lookups have just reported.
  pqui::SetAppHelpFile(GetHostInstallPath() + "/Help/PB_Bas_" + Module().gLocaleID + ".chm");
  w.SetHelpContextID(kHelpContext);
}

void frmSetup::Form_Terminate() {
  clsBill.reset();
  colSingle.reset();
}

void frmSetup::cmdOK_Click() {
  if (window_) window_->Unload(pqui::vbFormCode);
}

void frmSetup::cmdHelp_Click() {
  try {
    // Posted, not sent: the help opens once this click has been handled.
    QWidget* target = window_->dialog();
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier));
  } catch (const std::exception& e) {
    ShowMsg(e.what(), pqui::kMsgCritical, GetResString("Jx.AA.VCHBILL.003"), std::string(), 0);
  }
}

// ---- operations ----

void frmSetup::WaitProcess(bool bWait) {
  pqui::SetMousePointer(bWait ? pqui::vbHourglass : pqui::vbDefault);
}

void frmSetup::EnableContainerControls(Control& container, bool enabled) {
  if (!window_) return;
  // A copy: switching a control never adds or removes one, but the list is the form's.
  const std::vector<Control*> controls = window_->Controls();
  for (Control* c : controls) {
    if (c->Container() != &container || c->TypeName() == "PqLabel") continue;
    try {
      c->SetEnabled(enabled);
    } catch (...) {
    }
    if (c->TypeName() == "PqComboBox" || c->TypeName() == "PQEDIT") {
      try {
        c->SetBackColor(enabled ? pqui::kColorWhite : pqui::kColorButtonFace);
      } catch (...) {
      }
    }
  }
}
