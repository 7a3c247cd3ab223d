#include "editor/RuleEditor.h"

#include <memory>

#include <QApplication>

#include "editor/frmSeed.h"
#include "editor/frmSetup.h"
#include "engine/ModuleState.h"
#include "engine/RuleEditorHost.h"
#include "platform/com/error.h"
#include "platform/controls/Application.h"
#include "platform/controls/MessageBox.h"

namespace {

// Lets go of the editor's windows when the Qt application goes away: no Qt object of the
// dialogs may outlive it, while the dialog objects themselves (plain fields) live on
// with the thread's module state. Run as a post routine, at the start of the
// application's destructor, while widgets can still be destroyed; the application's
// thread is the only one with windows.
void ReleaseEditorWindows() {
  ModuleState& m = Module();
  if (m.seedDialog) m.seedDialog->Unload();
  if (m.setupDialog) m.setupDialog->ReleaseWindow();
}

// A post routine runs once and is forgotten, so every application gets its own
// registration; a child object marks the application that has one.
constexpr const char* kWatchMark = "PqRuleEditorApplicationWatch";

void WatchApplication() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || app->findChild<QObject*>(kWatchMark, Qt::FindDirectChildrenOnly)) return;
  auto* mark = new QObject(app);
  mark->setObjectName(kWatchMark);
  qAddPostRoutine(&ReleaseEditorWindows);
}

void* StartApplication() {
  if (QCoreApplication::instance()) return nullptr;
  static int argc = 1;
  static char name[] = "PqBillComponent";
  static char* argv[] = {name, nullptr};
  return new QApplication(argc, argv);
}

void EndApplication(void* application) { delete static_cast<QApplication*>(application); }

void Prepare(const std::string& connectString) {
  ModuleState& m = Module();
  if (m.setupDialog && m.setupDialog->IsShown())
    throw pqcom::ComError(400, "Form already displayed; can't show modally");
  if (!m.setupDialog) m.setupDialog = std::make_shared<frmSetup>();
  m.setupDialog->strConnect = connectString;
}

void Open(const std::string& connectString, const std::string& cardNumber) {
  Prepare(connectString);
  // Held for the showing, whatever the module state does meanwhile.
  const std::shared_ptr<frmSetup> dialog = Module().setupDialog;
  dialog->strBillName = cardNumber;

  const RuleEditorApplication application;
  if (!pqui::WidgetApplication()) {
    // A modal window on another thread than the application's would never be served.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      throw pqcom::ComError(pqcom::err::kAutomationError,
                            "The rule editor is shown only on the thread of the host's graphical application");
    }
    throw pqcom::ComError(pqcom::err::kAutomationError,
                          "The rule editor needs a graphical application; the host runs without one");
  }
  WatchApplication();
  dialog->ShowModal();
}

}  // namespace

void InstallRuleEditor() {
  RuleEditorSeam seam;
  seam.startApplication = &StartApplication;
  seam.endApplication = &EndApplication;
  seam.prepare = &Prepare;
  seam.open = &Open;
  seam.messageBox = &pqui::SystemMessageBox;
  SetRuleEditorSeam(seam);
}
