/*
 * Builds the host around the rule editor for the editor tests. UseHost installs two object
 * creators that hand out real or fake host services according to a Host record. Helpers supply
 * fake language and registry objects, a temporary folder for the process, a pixel check of a
 * selected list row, a scripted serial-number dialog, a trigger that refuses rule stores and a
 * reader for the message-box log. EditorTest::SetUp resets the thread's module state before it
 * installs a login and the host, and points the message-box and help logs at fresh files; TearDown
 * undoes these steps in reverse order.
 */
#include "tests/editor/editor_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstdlib>
#include <fstream>

#include <QDialog>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "editor/HostObjects.h"
#include "editor/frmSeed.h"
#include "engine/ModGolbalTesting.h"
#include "engine/ModuleState.h"
#include "host/services/CService_ResourceFormatter.h"
#include "host/services/HostServices.h"
#include "host/services/ISysStart.h"
#include "host/services/JxMsgBox.h"
#include "host/services/ResourceServiceFactory.h"
#include "host/services/clsTextToPic.h"
#include "tests/support/process.h"

using pqcom::ComPtr;
using pqcom::IDispatch;
using pqcom::Variant;

namespace editortest {

namespace {
// Wraps a fake object as an IDispatch pointer, so it can be returned from a creator or carried in
// a Variant.
ComPtr<IDispatch> Make(FakeObject* raw) { return ComPtr<IDispatch>(raw); }

// Makes a new real host service on each call, so no two creations share one object.
template <class T>
ComPtr<IDispatch> Real() {
  return ComPtr<IDispatch>(pqcom::MakeObject<T>());
}
}  // namespace

// Clears the dialog, the login, the language pieces, the locale and the message box, so a test on
// the shared GUI thread starts without the objects a previous test left behind.
void ResetModuleState() {
  ModuleState& m = Module();
  m.setupDialog.reset();
  m.gLogin.reset();
  m.gLangReady = false;
  m.gResFactory.reset();
  m.gResService.reset();
  m.gResFormatter.reset();
  m.gLocaleID.clear();
  m.gMsgBox.reset();
}

void UseHost(const Host& host) {
  // Both lambdas capture host by value, so changes a test makes to its Host later take effect only
  // after another UseHost call. The resource formatter is always the real one whenever language is
  // on, even when fakeLanguage replaces the factory.
  SetObjectCreatorForTesting([host](std::string_view progId) -> ComPtr<IDispatch> {
    if (progId == pqhost::kProgId_ResourceServiceFactory && host.language) {
      return host.fakeLanguage ? host.fakeLanguage() : Real<pqhost::ResourceServiceFactory>();
    }
    if (progId == pqhost::kProgId_CService_ResourceFormatter && host.language) {
      return Real<pqhost::CService_ResourceFormatter>();
    }
    if (progId == pqhost::kProgId_JxMsgBox && host.messageBox) return Real<pqhost::JxMsgBox>();
    // A service left out, or any other progId, fails here as a creation error, while the host
    // creator below returns an empty pointer instead of throwing.
    throw pqcom::ComError(pqcom::err::kCannotCreateObject);
  });
  SetHostObjectCreatorForTesting([host](std::string_view progId) -> ComPtr<IDispatch> {
    if (progId == pqhost::kProgId_ISysStart && host.registry) {
      return host.fakeRegistry ? host.fakeRegistry() : Real<pqhost::ISysStart>();
    }
    if (progId == pqhost::kProgId_clsTextToPic && host.renderer) {
      return host.fakeRenderer ? host.fakeRenderer() : Real<pqhost::clsTextToPic>();
    }
    return {};
  });
}

// GetString answers with "L:" followed by the text of its dereferenced first argument, so the key
// "Jx.AA.VCHBILL.025" comes back as "L:Jx.AA.VCHBILL.025". Every call to the factory hands out the
// same service object and the same locale object.
ComPtr<IDispatch> PrefixingLanguage(const std::string& localeId) {
  auto* service = new FakeObject;
  service->On("GetString", [](std::span<Variant> a) { return Variant("L:" + a[0].Deref().ToText()); });
  auto* locale = new FakeObject;
  locale->Answer("GetLocalID", Variant(localeId));
  auto* factory = new FakeObject;
  const Variant serviceObject(Make(service)), localeObject(Make(locale));
  factory->Answer("GetResourceService", serviceObject).Answer("GetLocalService", localeObject);
  return Make(factory);
}

ComPtr<IDispatch> FixedRegistry(const std::string& list) {
  auto* registry = new FakeObject;
  // Writes the list into the third argument, which is passed by reference, and reports success by
  // returning true.
  registry->On("GetAllStartedSys", [list](std::span<Variant> a) {
    pqcom::ArgRef(a, 2) = Variant(list);
    return Variant(true);
  });
  return Make(registry);
}

// A function-local static: the folder is made on the first call, and its destructor removes the
// whole tree when the process exits, taking the logs and install folders made under it along with
// it.
const std::string& ProcessTempDir() {
  struct Folder {
    std::string path = pqtest::MakeTempDir("pq-editor-tests-");
    ~Folder() { pqtest::RemoveTree(path); }
  };
  static const Folder folder;
  return folder.path;
}

std::string InstallFolderWithHelp(const std::string& localeId) {
  const std::string install = ProcessTempDir() + "/host";
  std::filesystem::create_directories(install + "/Help");
  // The name is built from the locale, so "zh-cn" gives Help/PB_Bas_zh-cn.chm.
  std::ofstream(install + "/Help/PB_Bas_" + localeId + ".chm") << "help";
  return install;
}

void ExpectSelectedRowReadable(pqui::PqListView& list, QWidget* grabbed, const QImage& image) {
  QTreeWidget* t = list.treeWidget();
  ASSERT_NE(list.SelectedItem(), nullptr);
  const QRect inList = t->visualItemRect(list.SelectedItem());
  // The row's rectangle is in the coordinates of the tree's viewport; it is mapped into the
  // grabbed widget's coordinates because the image is a picture of that widget.
  const QRect row(t->viewport()->mapTo(grabbed, inList.topLeft()), inList.size());
  const QPalette pal = t->palette();
  // Sum of the absolute RGB differences, from 0 to 765. For example, (10,20,30) against (30,20,10)
  // gives 20+0+20 = 40, which is within the 48 that near accepts.
  auto distance = [](QRgb p, QColor c) {
    return std::abs(qRed(p) - c.red()) + std::abs(qGreen(p) - c.green()) + std::abs(qBlue(p) - c.blue());
  };
  // Near a colour: anti-aliasing and the active and inactive shades differ a little.
  auto near = [&](QRgb p, QColor c) { return distance(p, c) <= 48; };
  const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
  const QColor text = pal.color(QPalette::Active, QPalette::HighlightedText);
  const QColor plainText = pal.color(QPalette::Active, QPalette::Text);
  int highlightPixels = 0, textPixels = 0, all = 0;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    for (int x = row.left(); x <= row.right(); ++x) {
      // Pixels outside the picture are skipped, and they do not count towards all.
      if (!image.rect().contains(x, y)) continue;
      const QRgb p = image.pixel(x, y);
      ++all;
      if (near(p, highlight)) ++highlightPixels;
      // A glyph's pixel, anti-aliased over the selection: nearer the selection's text
      // colour than the selection or the plain text colour.
      const int toText = distance(p, text);
      // A pixel counts as text only when it is strictly nearer the highlighted-text colour than
      // both the highlight and the plain text colour; a tie is not counted.
      if (toText < distance(p, highlight) && toText < distance(p, plainText)) ++textPixels;
    }
  }
  EXPECT_GT(all, 0) << "the row is in the picture";
  EXPECT_GT(highlightPixels, all / 2) << "the row is drawn in the selection colour";
  EXPECT_GT(textPixels, 20) << "its text is drawn in the selection's text colour";
}

void WhenSeedShows(std::function<void(frmSeedWindow&)> script) {
  // A zero-time single shot runs once the event loop turns, which is inside the modal showing when
  // the caller starts that showing next on this thread. After the script, a window that is still
  // visible is cancelled through Command2, so the modal loop always ends.
  QTimer::singleShot(0, [script] {
    const std::shared_ptr<frmSeed> seed = Module().seedDialog;
    if (!seed || !seed->window()) {
      ADD_FAILURE() << "the serial-number dialog is not loaded";
      return;
    }
    frmSeedWindow& w = *seed->window();
    script(w);
    if (seed->window() && w.dialog()->isVisible()) w.Command2.button()->click();
  });
}

// The trigger aborts every UPDATE on VoucherNumber, while inserts and reads still work.
void RefuseRuleStores(pqdb::Connection& db) {
  db.ExecuteScript(
      "CREATE TRIGGER refuse_rule_store BEFORE UPDATE ON VoucherNumber"
      " BEGIN SELECT RAISE(ABORT, 'the account refuses the store'); END");
}

// A missing log file gives an empty list, because the stream fails on its first read.
std::vector<std::string> MessageBoxLines(const std::string& log) {
  std::vector<std::string> lines;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Returns early when the base fixture skipped the test or failed fatally, so no host is installed.
// The old log files are removed, so lines from an earlier test are never read, and the environment
// variables are overwritten.
void EditorTest::SetUp() {
  SqliteAccountTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  ResetModuleState();
  login = pqcom::MakeObject<pqhost::HostLogin>();
  login->SetAccId("001");
  login->SetInstallPath("/opt/host");
  Module().gLogin = ComPtr<IDispatch>(login);
  UseHost(host);
  msgLog = ProcessTempDir() + "/msgbox.log";
  helpLog = ProcessTempDir() + "/help.log";
  std::remove(msgLog.c_str());
  std::remove(helpLog.c_str());
  setenv("PQ_MSGBOX_LOG", msgLog.c_str(), 1);
  setenv("PQ_HELP_LOG", helpLog.c_str(), 1);
}

// The dialog goes first, then the module state; the creators are cleared so a later test does not
// create through this test's Host.
void EditorTest::TearDown() {
  dialog.reset();
  ResetModuleState();
  SetObjectCreatorForTesting({});
  SetHostObjectCreatorForTesting({});
  unsetenv("PQ_MSGBOX_LOG");
  unsetenv("PQ_HELP_LOG");
  SqliteAccountTest::TearDown();
}

// Assigning a new dialog destroys the previous one. strConnect is set before Show, so the load
// reads this test's account.
frmSetupWindow& EditorTest::ShowDialog() {
  UseHost(host);  // the test may have changed it after SetUp
  dialog = std::make_unique<frmSetup>();
  dialog->strConnect = connectString();
  dialog->Show();
  return *dialog->window();
}

// Walks the first child and then each next sibling; only direct children are listed.
std::vector<std::string> ChildTexts(const pqui::Node& node) {
  std::vector<std::string> texts;
  for (const pqui::Node* c = node.Child(); c; c = c->Next()) texts.push_back(c->Text());
  return texts;
}

}  // namespace editortest
