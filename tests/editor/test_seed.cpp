// The serial-number dialog on its own: captions, help, its buttons and keys, and what bOK
// says about the showing that has just ended.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "editor/frmSeed.h"
#include "editor/frmSeedWindow.h"
#include "engine/CounterNumber.h"
#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;
using Texts = std::vector<std::string>;

namespace {

// Each test gets its own frmSeed, made only after the test has set up the host. TearDown destroys
// it before the base fixture's teardown runs.
class SeedDialog : public EditorTest {
 protected:
  void TearDown() override {
    // The dialog is released first, so it goes away while the host and services it was loaded with
    // still exist.
    seed.reset();
    EditorTest::TearDown();
  }

  // A dialog of its own, loaded with the host's services of the test.
  frmSeedWindow& LoadSeed() {
    // UseHost must run before the dialog is made and Loaded() is called. That way the load sees
    // whatever the test set on host beforehand, such as fakeLanguage or language = false.
    editortest::UseHost(host);
    seed = std::make_unique<frmSeed>();
    // The returned reference is only good while the dialog stays loaded. After the close box,
    // window() becomes null, so a reference kept from here must not be used.
    return seed->Loaded();
  }

  std::unique_ptr<frmSeed> seed;
};

TEST_F(SeedDialog, CaptionsComeFromTheLanguageServiceAndHelpFromTheEditorsFile) {
  // The prefixing language returns "L:" plus the key it was asked for. Each assertion therefore
  // shows which resource key fed which caption, for example Label1 from key 37 and OK from 38.
  host.fakeLanguage = [] { return editortest::PrefixingLanguage("en-us"); };
  frmSeedWindow& w = LoadSeed();
  EXPECT_EQ(w.PqFrmCaptionMgr.Caption(), "L:Jx.AA.VCHBILL.MUI.36");
  EXPECT_EQ(w.dialog()->windowTitle().toStdString(), "L:Jx.AA.VCHBILL.MUI.36");
  EXPECT_EQ(w.Label1.Caption(), "L:Jx.AA.VCHBILL.MUI.37");
  EXPECT_EQ(w.Command1.Caption(), "L:Jx.AA.VCHBILL.MUI.38");
  EXPECT_EQ(w.Command2.Caption(), "L:Jx.AA.VCHBILL.MUI.39");
  EXPECT_EQ(w.HelpContextID(), 90100077);
  // The box is limited to exactly as many characters as the counter can hold digits.
  EXPECT_EQ(w.txtSeed.MaxLength(), static_cast<std::int32_t>(kMaxCounterDigits)) << "the counter's widest number";
}

TEST_F(SeedDialog, WithoutTheLanguageServiceTheDesignTextsStay) {
  // With the language service switched off, no lookup happens and the captions set at design time
  // stay.
  host.language = false;
  frmSeedWindow& w = LoadSeed();
  EXPECT_EQ(w.PqFrmCaptionMgr.Caption(), "修改流水号");
  EXPECT_EQ(w.Label1.Caption(), "流水号:");
  EXPECT_EQ(w.Command1.Caption(), "确定(&O)");
  EXPECT_EQ(w.Command2.Caption(), "取消(&C)");
}

// OK sets bOK and hides the dialog without unloading it, so txtSeed still reads "12". The next
// Show() clears bOK before any button is pressed, and Cancel then leaves it false.
TEST_F(SeedDialog, OkTellsOnlyTheShowingItEnded) {
  frmSeedWindow& w = LoadSeed();
  seed->Show();
  w.txtSeed.SetText("12");
  w.Command1.button()->click();
  EXPECT_TRUE(seed->bOK);
  EXPECT_FALSE(w.dialog()->isVisible()) << "OK hides the dialog";
  EXPECT_TRUE(seed->IsLoaded()) << "its number can still be read";
  EXPECT_EQ(w.txtSeed.Text(), "12");

  seed->Show();
  EXPECT_FALSE(seed->bOK) << "a new showing has no outcome yet";
  w.Command2.button()->click();
  EXPECT_FALSE(seed->bOK);
  EXPECT_FALSE(w.dialog()->isVisible());
}

// The first round ends with bOK true on purpose. The false after Escape then comes from the second
// showing, not from a value left over.
TEST_F(SeedDialog, EscCancelsAndOtherKeysGoToTheBox) {
  frmSeedWindow& w = LoadSeed();
  seed->Show();
  QTest::keyClicks(w.txtSeed.lineEdit(), "3");
  EXPECT_EQ(w.txtSeed.Text(), "3");
  w.Command1.button()->click();
  ASSERT_TRUE(seed->bOK);

  seed->Show();
  QTest::keyClick(w.txtSeed.lineEdit(), Qt::Key_Escape);
  EXPECT_FALSE(seed->bOK);
  EXPECT_FALSE(w.dialog()->isVisible());
  EXPECT_TRUE(seed->IsLoaded()) << "Esc hides like Cancel, it does not unload";
}

// Enter presses the button that has the focus, else the default button, OK; a held
// Enter's repeats press nothing, so a key held since the dialog opened confirms nothing.
struct EnterKey {
  const char* name;
  const char* focus;  // "box", "ok" or "cancel"
  bool held;          // the press is an auto-repeat
  // Selects Qt::Key_Enter with KeypadModifier instead of Key_Return with no modifier.
  bool keypad;
  bool ok;            // bOK afterwards
  bool shown;         // the dialog is still shown
  friend void PrintTo(const EnterKey& c, std::ostream* os) { *os << c.name; }
};

class SeedEnter : public SeedDialog, public ::testing::WithParamInterface<EnterKey> {};

TEST_P(SeedEnter, PressesTheFocusedOrDefaultButtonOnce) {
  const EnterKey& c = GetParam();
  frmSeedWindow& w = LoadSeed();
  seed->Show();
  // Makes the dialog the active window, so the setFocus call below gives the target real keyboard
  // focus for the key event.
  QApplication::setActiveWindow(w.dialog());
  w.txtSeed.SetText("12");
  const std::string focus = c.focus;
  // Any focus value other than "box" or "ok" falls through to Command2, the Cancel button.
  QWidget* target = focus == "box" ? w.txtSeed.widget() : focus == "ok" ? w.Command1.widget() : w.Command2.widget();
  target->setFocus();
  const Qt::Key key = c.keypad ? Qt::Key_Enter : Qt::Key_Return;
  const Qt::KeyboardModifiers mods = c.keypad ? Qt::KeypadModifier : Qt::NoModifier;
  // The final true marks the press as an auto-repeat. Only a press is sent, with no release.
  if (c.held)
    QTest::simulateEvent(target, true, key, mods, QString(), true);
  else
    QTest::keyClick(target, key, mods);
  EXPECT_EQ(seed->bOK, c.ok);
  EXPECT_EQ(w.dialog()->isVisible(), c.shown);
}

// For example, HeldOnOkConfirmsNothing puts focus on OK and sends a repeated Return. It expects
// bOK false and the dialog still shown.
INSTANTIATE_TEST_SUITE_P(
    Keys, SeedEnter,
    ::testing::Values(EnterKey{"InTheBoxConfirms", "box", false, false, true, false},
                      EnterKey{"KeypadInTheBoxConfirms", "box", false, true, true, false},
                      EnterKey{"OnOkConfirms", "ok", false, false, true, false},
                      EnterKey{"OnCancelCancels", "cancel", false, false, false, false},
                      EnterKey{"KeypadOnCancelCancels", "cancel", false, true, false, false},
                      EnterKey{"HeldInTheBoxConfirmsNothing", "box", true, false, false, true},
                      EnterKey{"HeldOnOkConfirmsNothing", "ok", true, false, false, true},
                      EnterKey{"HeldOnCancelConfirmsNothing", "cancel", true, false, false, true}),
    [](const auto& p) { return std::string(p.param.name); });

// Unlike Esc or Cancel, closing the window unloads the dialog: window() becomes null. bOK stays
// false even though text was typed.
TEST_F(SeedDialog, TheCloseBoxUnloadsWithoutOutcome) {
  frmSeedWindow& w = LoadSeed();
  seed->Show();
  w.txtSeed.SetText("12");
  w.dialog()->close();
  EXPECT_FALSE(seed->bOK);
  EXPECT_FALSE(seed->IsLoaded());
  EXPECT_EQ(seed->window(), nullptr);
}

// ShowModal blocks in its own event loop. The zero-delay timer fires inside that loop, types "0"
// and clicks OK, which ends the loop.
TEST_F(SeedDialog, AModalShowingEndsWithOk) {
  frmSeedWindow& w = LoadSeed();
  QTimer::singleShot(0, [&w] {
    w.txtSeed.SetText("0");
    w.Command1.button()->click();
  });
  seed->ShowModal();
  EXPECT_TRUE(seed->bOK);
  ASSERT_NE(seed->window(), nullptr);
  EXPECT_EQ(seed->window()->txtSeed.Text(), "0");
  seed->Unload();
  EXPECT_EQ(seed->window(), nullptr);
  EXPECT_TRUE(seed->bOK) << "unloading keeps the outcome";
}

}  // namespace
