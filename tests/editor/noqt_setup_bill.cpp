// A host without Qt: the component brings a GUI application for the time of the modal
// showing. This program makes no application object of its own.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "engine/ModuleState.h"
#include "engine/clsBillComponent.h"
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

}  // namespace
