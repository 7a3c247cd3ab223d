// A fresh sample account with the host around the rule editor: the login object, the
// language service, the host message box, the subsystem registry and the picture
// renderer, each of which a test may leave out or replace.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "editor/frmSeedWindow.h"
#include "editor/frmSetup.h"
#include "editor/frmSetupWindow.h"
#include "host/login/HostLogin.h"
#include "tests/com/fake_object.h"
#include "tests/support/account_test.h"

// Friend of the dialog: the rules behind the trees, asked directly.
class frmSetupTest {
 public:
  static bool IsSubsystemStarted(const std::string& started, const std::string& codes) {
    frmSetup dialog;
    dialog.strStartedSys = started;
    return dialog.IsSubsystemStarted(codes);
  }
  static std::string ResolveBillSubsystem(std::string codes, const std::string& cardNumber) {
    frmSetup::ResolveBillSubsystem(codes, cardNumber);
    return codes;
  }
};

namespace editortest {

// Which host services exist; a service left out cannot be created.
struct Host {
  bool language = true;     // the host's language service (base-language texts)
  bool messageBox = true;   // the host's message box
  bool registry = true;     // the subsystem registry over the account's system database
  bool renderer = true;     // the text-to-picture renderer
  // Replacements for the real services (none: the real one when present).
  std::function<pqcom::ComPtr<pqcom::IDispatch>()> fakeLanguage, fakeRegistry, fakeRenderer;
};

// Makes the thread's module state as new (module state is per thread and the tests
// share the GUI thread).
void ResetModuleState();

// Hands the services of host to the component's creations on this thread.
void UseHost(const Host& host);

// A language service that answers every key with "L:" and the key, under the locale.
pqcom::ComPtr<pqcom::IDispatch> PrefixingLanguage(const std::string& localeId);
// A subsystem registry that answers the list as given.
pqcom::ComPtr<pqcom::IDispatch> FixedRegistry(const std::string& list);

// The texts of a node's children, in order.
std::vector<std::string> ChildTexts(const pqui::Node& node);

// A folder of this test process's own (two test runs on one machine never share a file),
// removed when the process ends.
const std::string& ProcessTempDir();

// A host installation folder, in the process's folder, whose help file for the locale
// exists; returns the folder.
std::string InstallFolderWithHelp(const std::string& localeId);

// The selected row of the list in a picture of the widget `grabbed` (which holds the
// list): mostly the selection colour, with pixels of the selection's text colour in it,
// so that its text is drawn and can be read.
void ExpectSelectedRowReadable(pqui::PqListView& list, QWidget* grabbed, const QImage& image);

// What the user does once the serial-number dialog shows modally. Whatever the script
// leaves open is cancelled, so that the modal showing always ends.
void WhenSeedShows(std::function<void(frmSeedWindow&)> script);

// Makes the account refuse every store of a rule, as a locked, read-only or damaged one
// does; the rows stay readable.
void RefuseRuleStores(pqdb::Connection& db);
// The message of a rule the account did not store.
inline constexpr char kRuleNotStored[] =
    "host\t16\t错误\t单据编号规则没有保存到数据库,修改仍然保留,请检查数据库后再试!";

// The lines written to the message-box log since the test began.
std::vector<std::string> MessageBoxLines(const std::string& log);

class EditorTest : public pqtest::SqliteAccountTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads and shows the dialog (not modally) on this test's account.
  frmSetupWindow& ShowDialog();

  Host host;
  pqcom::ComPtr<pqhost::HostLogin> login;
  std::unique_ptr<frmSetup> dialog;
  std::string msgLog, helpLog;
};

}  // namespace editortest
