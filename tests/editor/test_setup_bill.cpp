// Opening the rule editor through the component, as a host does.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <thread>

#include "engine/ModuleState.h"
#include "engine/clsBillComponent.h"
#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;
using editortest::MessageBoxLines;
using pqcom::ComPtr;
using pqcom::IDispatch;
using pqcom::Variant;
using Texts = std::vector<std::string>;

namespace {

// Builds components the way a host does. CloseWhenShown arranges for the modal editor to be
// inspected and closed from inside its own loop. ShowingTaskCalls keeps only the login calls for
// task AS034Q.
class SetupBill : public EditorTest {
 protected:
  // A new component on the account; creating it leaves the thread without login object.
  ComPtr<IDispatch> Component(bool withLogin) {
    auto component = pqcom::MakeObject<clsBillComponent>();
    component->put_ConnectString(connectString());
    // SetAuth is only called when withLogin is true; otherwise the component has no login object
    // at all.
    if (withLogin) {
      ComPtr<IDispatch> object(login);
      component->SetAuth(object);
    }
    return ComPtr<IDispatch>(component);
  }

  // What the dialog looked like while it was shown; the dialog is closed by its exit
  // button from inside its modal loop.
  struct Seen {
    bool shown = false, modal = false;
    std::string cardNumber;
  };
  // Must be called before the blocking SetupBill call. The zero-delay timer only fires once the
  // modal loop processes events. Seen is shared, so the timer lambda can still write to it after
  // this function returns.
  void CloseWhenShown() {
    auto seen = std::make_shared<Seen>();
    QTimer::singleShot(0, [seen] {
      const auto& editor = Module().setupDialog;
      // With no editor or no window, the timer returns and leaves every field false or empty. The
      // expectations then fail instead of crashing.
      if (!editor || !editor->window()) return;
      QDialog* window = editor->window()->dialog();
      seen->shown = window->isVisible();
      // Counts as modal only if the dialog is both modal and the application's active modal
      // widget.
      seen->modal = window->isModal() && QApplication::activeModalWidget() == window;
      seen->cardNumber = editor->strBillName;
      // Clicking OK ends the modal loop, which lets SetupBill return to the test.
      editor->window()->cmdOK.button()->click();
    });
    // Only a dialog that never closes meets this: the test fails instead of hanging.
    QTimer::singleShot(30000, [] {
      if (QWidget* stuck = QApplication::activeModalWidget()) stuck->close();
    });
    // Each call replaces the previous Seen. seen() dereferences pending_, so it needs a
    // CloseWhenShown first.
    pending_ = seen;
  }
  const Seen& seen() const { return *pending_; }

  // The claims and releases of the task "AS034Q", in order.
  Texts ShowingTaskCalls() const {
    Texts calls;
    for (const std::string& c : login->Calls())
      if (c.rfind("TaskExec AS034Q", 0) == 0) calls.push_back(c);
    return calls;
  }

 private:
  std::shared_ptr<Seen> pending_;
};

TEST_F(SetupBill, WithoutLoginObjectSaysSoInThePlainMessageBoxAndClaimsNothing) {
  auto component = Component(false);
  const Variant result = pqcom::CallMethod(component.get(), "SetupBill", {Variant("17")});
  EXPECT_TRUE(result.IsEmpty());
  // Exactly one message box is logged. No task is claimed, yet the editor object is still created
  // with the component's connect string and is left unloaded.
  EXPECT_EQ(MessageBoxLines(msgLog), Texts{"system\t16\t错误\t没有设置Login对象!"});
  EXPECT_TRUE(login->Calls().empty());
  const auto& editor = Module().setupDialog;
  ASSERT_NE(editor, nullptr) << "the dialog object exists all the same";
  EXPECT_EQ(editor->strConnect, connectString());
  EXPECT_FALSE(editor->IsLoaded());
}

TEST_F(SetupBill, ARefusedClaimShowsTheHostsReasonAndNeverTheDialog) {
  // Both false and Null count as refusals. The message log and the call list are reset each round,
  // so each round checks only its own calls.
  for (const Variant& refusal : {Variant(false), Variant::Null()}) {
    SCOPED_TRACE(refusal.IsNull() ? "Null" : "False");
    std::remove(msgLog.c_str());
    login->ClearCalls();
    login->SetTaskAnswer("AS034Q", refusal);
    login->SetShareString("另一用户正在设置单据编号");
    auto component = Component(true);
    pqcom::CallMethod(component.get(), "SetupBill", {Variant("17")});
    EXPECT_EQ(MessageBoxLines(msgLog), Texts{"host\t64\t提示\t另一用户正在设置单据编号"});
    // A claim is made with -1, then the share string is read to supply the reason shown to the
    // user.
    EXPECT_EQ(login->Calls(), (Texts{"TaskExec AS034Q -1", "ShareString"}));
    EXPECT_EQ(Module().setupDialog->window(), nullptr);
  }
}

TEST_F(SetupBill, AGrantedClaimShowsTheDialogModallyAndReleasesTheTaskAfterwards) {
  auto component = Component(true);
  CloseWhenShown();
  pqcom::CallMethod(component.get(), "SetupBill", {Variant("0301")});
  EXPECT_TRUE(seen().shown);
  EXPECT_TRUE(seen().modal);
  EXPECT_EQ(seen().cardNumber, "0301");
  ASSERT_FALSE(login->Calls().empty());
  // The claim (-1) comes first and the release (0) comes last, around the whole showing.
  EXPECT_EQ(login->Calls().front(), "TaskExec AS034Q -1");
  EXPECT_EQ(login->Calls().back(), "TaskExec AS034Q 0");
  EXPECT_FALSE(Module().setupDialog->IsLoaded());
  EXPECT_TRUE(MessageBoxLines(msgLog).empty());

  // Left out, the card number is empty: the same dialog object shows again.
  const frmSetup* first = Module().setupDialog.get();
  CloseWhenShown();
  pqcom::CallMethod(component.get(), "SetupBill");
  EXPECT_TRUE(seen().shown);
  EXPECT_EQ(seen().cardNumber, "");
  EXPECT_EQ(Module().setupDialog.get(), first);
}

TEST_F(SetupBill, WhileTheEditorIsShownASecondShowingIsRefusedAndChangesNothing) {
  auto component = Component(true);
  struct Nested {
    std::int32_t number = 0;
    std::string text, connect;
    bool stillShown = false;
    Texts calls;
  };
  auto nested = std::make_shared<Nested>();
  // Runs inside the first showing's modal loop. It captures this so it can read Module() and
  // ShowingTaskCalls from there.
  QTimer::singleShot(0, [this, nested] {
    const auto& editor = Module().setupDialog;
    // Another component of the host, on another account, with the login object.
    auto other = pqcom::MakeObject<clsBillComponent>();
    other->put_ConnectString("sqlite3://db=/elsewhere/PQDATA_002_2026.db");
    ComPtr<IDispatch> object(login);
    other->SetAuth(object);
    try {
      // This nested SetupBill call throws ComError 400. The editor that is already running keeps
      // its connect string and stays shown.
      pqcom::CallMethod(other.get(), "SetupBill", {Variant("01")});
    } catch (const pqcom::ComError& e) {
      nested->number = e.number();
      nested->text = e.text();
    }
    nested->connect = editor->strConnect;
    nested->stillShown = editor->IsShown();
    nested->calls = ShowingTaskCalls();
    editor->window()->cmdOK.button()->click();
  });
  QTimer::singleShot(30000, [] {
    if (QWidget* stuck = QApplication::activeModalWidget()) stuck->close();
  });
  pqcom::CallMethod(component.get(), "SetupBill", {Variant("17")});
  EXPECT_EQ(nested->number, 400);
  EXPECT_EQ(nested->text, "Form already displayed; can't show modally");
  EXPECT_TRUE(nested->stillShown);
  EXPECT_EQ(nested->connect, connectString());
  // During the nested attempt only the first showing's claim exists. Afterwards there is exactly
  // one claim and one release in total.
  EXPECT_EQ(nested->calls, Texts{"TaskExec AS034Q -1"}) << "the running showing keeps its task";
  EXPECT_EQ(ShowingTaskCalls(), (Texts{"TaskExec AS034Q -1", "TaskExec AS034Q 0"}));
  EXPECT_TRUE(MessageBoxLines(msgLog).empty());

  // A showing driven directly is refused the same way.
  frmSetupWindow& w = ShowDialog();
  try {
    dialog->Show();
    ADD_FAILURE() << "shown twice";
  } catch (const pqcom::ComError& e) {
    EXPECT_EQ(e.number(), 400);
  }
  EXPECT_EQ(dialog->window(), &w);
  EXPECT_TRUE(dialog->IsShown());
}

// The worker builds its own component and its own module state. The call fails with
// kAutomationError, and the task is still claimed and then given back, with no message box.
TEST_F(SetupBill, OnAnotherThreadThanTheApplicationsItIsRefusedAndTheTaskGivenBack) {
  std::string failure;
  std::thread worker([&] {
    auto component = Component(true);  // the worker's own module state
    try {
      pqcom::CallMethod(component.get(), "SetupBill", {Variant("17")});
    } catch (const pqcom::ComError& e) {
      failure = std::to_string(e.number());
    }
  });
  worker.join();
  EXPECT_EQ(failure, std::to_string(pqcom::err::kAutomationError));
  EXPECT_EQ(login->Calls(), (Texts{"TaskExec AS034Q -1", "TaskExec AS034Q 0"}));
  EXPECT_TRUE(MessageBoxLines(msgLog).empty());
}

}  // namespace
