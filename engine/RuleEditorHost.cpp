// The component's road into the rule editor of the calling thread.
#include "engine/RuleEditorHost.h"

#include <memory>

#include <QApplication>

#include "editor/frmSetup.h"
#include "engine/ModuleState.h"
#include "platform/com/error.h"

namespace {

// Lets go of the editor's window when the Qt application goes away: no Qt object of the
// dialog may outlive it, while the dialog object itself (plain fields) lives on with
// the thread's module state.
class ApplicationWatch : public QObject {
 public:
  explicit ApplicationWatch(QObject* app) : QObject(app) { setObjectName(kName); }
  ~ApplicationWatch() override {
    if (const auto& dialog = Module().setupDialog) dialog->ReleaseWindow();
  }
  static constexpr const char* kName = "PqRuleEditorApplicationWatch";
};

void WatchApplication() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app && !app->findChild<QObject*>(ApplicationWatch::kName, Qt::FindDirectChildrenOnly)) {
    new ApplicationWatch(app);
  }
}

}  // namespace

void PrepareRuleEditor(const std::string& connectString) {
  ModuleState& m = Module();
  if (!m.setupDialog) m.setupDialog = std::make_shared<frmSetup>();
  m.setupDialog->strConnect = connectString;
}

void OpenRuleEditor(const std::string& connectString, const std::string& cardNumber) {
  PrepareRuleEditor(connectString);
  // Held for the showing, whatever the module state does meanwhile.
  const std::shared_ptr<frmSetup> dialog = Module().setupDialog;
  dialog->strBillName = cardNumber;

  // A host without Qt gets an application for the time of the modal showing.
  std::unique_ptr<QApplication> ownApplication;
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "PqBillComponent";
    static char* argv[] = {name, nullptr};
    ownApplication = std::make_unique<QApplication>(argc, argv);
  } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    throw pqcom::ComError(pqcom::err::kAutomationError,
                          "The rule editor needs a graphical application; the host runs without one");
  }
  WatchApplication();
  dialog->ShowModal();
}
