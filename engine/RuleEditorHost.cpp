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

RuleEditorApplication::RuleEditorApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "PqBillComponent";
  static char* argv[] = {name, nullptr};
  own_ = new QApplication(argc, argv);
}

RuleEditorApplication::~RuleEditorApplication() { delete own_; }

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

  const RuleEditorApplication application;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    throw pqcom::ComError(pqcom::err::kAutomationError,
                          "The rule editor needs a graphical application; the host runs without one");
  }
  WatchApplication();
  dialog->ShowModal();
}
