// A host without Qt: the component brings a GUI application for the time of the modal
// showing. This program makes no application object of its own.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "editor/frmSeed.h"
#include "engine/ModuleState.h"
#include "engine/clsBillComponent.h"
#include "platform/controls/MessageBox.h"
#include "platform/controls/Screen.h"
#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;
using pqcom::ComPtr;
using pqcom::IDispatch;
using pqcom::Variant;

namespace {

class SetupBillWithoutQt : public EditorTest {};

TEST_F(SetupBillWithoutQt, TheEditorBringsAnApplicationForTheTimeOfTheShowing) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  int shown = 0;
  // The registry is asked while the dialog loads, inside the component's application:
  // from there the dialog's exit button is clicked once the modal loop runs.
  host.fakeRegistry = [&shown] {
    ++shown;
    QTimer::singleShot(0, [] { Module().setupDialog->window()->cmdOK.button()->click(); });
    return editortest::FixedRegistry("SA");
  };
  editortest::UseHost(host);

  auto component = pqcom::MakeObject<clsBillComponent>();
  component->put_ConnectString(connectString());
  ComPtr<IDispatch> object(login);
  component->SetAuth(object);
  for (int showing = 1; showing <= 2; ++showing) {
    pqcom::CallMethod(component.get(), "SetupBill", {Variant("17")});
    EXPECT_EQ(shown, showing);
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the application went with the showing";
    ASSERT_NE(Module().setupDialog, nullptr) << "the dialog object stays";
    EXPECT_EQ(Module().setupDialog->window(), nullptr);
    EXPECT_EQ(login->Calls().back(), "TaskExec AS034Q 0");
  }
}

// The two messages SetupBill gives without showing the dialog: really shown (not the
// offscreen platform's scripted answer), inside the application the component makes for
// the whole call.
TEST_F(SetupBillWithoutQt, ItsMessagesAreShownInTheApplicationItBrings) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  setenv("QT_QPA_PLATFORM", "minimal", 1);
  // Every lookup made while an application exists watches for the box that follows it,
  // notes its text and answers it.
  auto shown = std::make_shared<std::vector<std::string>>();
  host.fakeLanguage = [shown] {
    auto* service = new FakeObject;
    service->On("GetString", [shown](std::span<Variant> a) {
      if (QCoreApplication* app = QCoreApplication::instance()) {
        auto* watch = new QTimer(app);
        QObject::connect(watch, &QTimer::timeout, watch, [shown, watch] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown->push_back(box->text().toStdString());
            box->done(QMessageBox::Ok);
            watch->stop();
          }
        });
        watch->start(5);
      }
      return Variant("L:" + a[0].Deref().ToText());
    });
    auto* locale = new FakeObject;
    locale->Answer("GetLocalID", Variant("zh-cn"));
    auto* factory = new FakeObject;
    factory->Answer("GetResourceService", Variant(ComPtr<IDispatch>(service)))
        .Answer("GetLocalService", Variant(ComPtr<IDispatch>(locale)));
    return ComPtr<IDispatch>(factory);
  };
  editortest::UseHost(host);

  auto component = pqcom::MakeObject<clsBillComponent>();
  component->put_ConnectString(connectString());
  pqcom::CallMethod(component.get(), "SetupBill", {Variant("17")});
  EXPECT_EQ(*shown, std::vector<std::string>{"L:Jx.AA.VCHBILL.025"}) << "no login object";
  EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the application went with the call";

  shown->clear();
  login->SetTaskAnswer("AS034Q", Variant(false));
  login->SetShareString("另一用户正在设置单据编号");
  ComPtr<IDispatch> object(login);
  component->SetAuth(object);
  pqcom::CallMethod(component.get(), "SetupBill", {Variant("17")});
  EXPECT_EQ(*shown, std::vector<std::string>{"另一用户正在设置单据编号"}) << "a refused claim";
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(Module().setupDialog->window(), nullptr);
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

// A host whose own application goes while both dialogs still have windows (shown without
// waiting): the windows go first, the dialog objects stay.
TEST_F(SetupBillWithoutQt, TheDialogsWindowsGoBeforeTheHostsApplication) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  static int argc = 1;
  static char name[] = "host";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  auto component = pqcom::MakeObject<clsBillComponent>();
  component->put_ConnectString(connectString());
  ComPtr<IDispatch> object(login);
  component->SetAuth(object);
  QTimer::singleShot(0, [] { Module().setupDialog->window()->cmdOK.button()->click(); });
  pqcom::CallMethod(component.get(), "SetupBill", {Variant("17")});

  frmSetup& editor = *Module().setupDialog;
  editor.Show();
  Module().seedDialog = std::make_shared<frmSeed>();
  Module().seedDialog->Show();
  ASSERT_NE(editor.window(), nullptr);
  delete app;
  EXPECT_EQ(editor.window(), nullptr);
  EXPECT_FALSE(Module().seedDialog->IsLoaded());
  EXPECT_EQ(editor.strConnect, connectString()) << "the object stays";
}

// A host whose application has no widgets: the boxes answer without showing, the pointer
// keeps its setting only, and the editor itself is refused. Run in a child process, which
// would abort on a widget made under the core application.
class CoreApplicationHost : public EditorTest {
 protected:
  // Exits with 0 when every step behaved.
  [[noreturn]] void Run() {
    // Not the offscreen platform: the boxes would be shown if they could.
    unsetenv("QT_QPA_PLATFORM");
    static int argc = 1;
    static char name[] = "host";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    bool sound = pqui::SystemMessageBox("text", 16, "title") == 1 &&
                 pqui::SystemMessageBox("text", 36, "title") == 6;
    pqui::SetMousePointer(pqui::vbHourglass);
    sound = sound && pqui::MousePointer() == pqui::vbHourglass;
    pqui::SetMousePointer(pqui::vbDefault);

    auto component = pqcom::MakeObject<clsBillComponent>();
    component->put_ConnectString(connectString());
    pqcom::CallMethod(component.get(), "SetupBill", {Variant("17")});  // no login object
    ComPtr<IDispatch> object(login);
    component->SetAuth(object);
    try {
      pqcom::CallMethod(component.get(), "SetupBill", {Variant("17")});
      sound = false;
    } catch (const pqcom::ComError&) {
    }
    sound = sound && login->Calls().back() == "TaskExec AS034Q 0";
    std::exit(sound ? 0 : 1);
  }
};

TEST_F(CoreApplicationHost, GetsAnswersAndARefusalNotAnAbort) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
