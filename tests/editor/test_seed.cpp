// The serial-number dialog on its own: captions, help, its buttons and keys, and what bOK
// says about the showing that has just ended.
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

class SeedDialog : public EditorTest {
 protected:
  void TearDown() override {
    seed.reset();
    EditorTest::TearDown();
  }

  // A dialog of its own, loaded with the host's services of the test.
  frmSeedWindow& LoadSeed() {
    editortest::UseHost(host);
    seed = std::make_unique<frmSeed>();
    return seed->Loaded();
  }

  std::unique_ptr<frmSeed> seed;
};

TEST_F(SeedDialog, CaptionsComeFromTheLanguageServiceAndHelpFromTheEditorsFile) {
  host.fakeLanguage = [] { return editortest::PrefixingLanguage("en-us"); };
  frmSeedWindow& w = LoadSeed();
  EXPECT_EQ(w.PqFrmCaptionMgr.Caption(), "L:Jx.AA.VCHBILL.MUI.36");
  EXPECT_EQ(w.dialog()->windowTitle().toStdString(), "L:Jx.AA.VCHBILL.MUI.36");
  EXPECT_EQ(w.Label1.Caption(), "L:Jx.AA.VCHBILL.MUI.37");
  EXPECT_EQ(w.Command1.Caption(), "L:Jx.AA.VCHBILL.MUI.38");
  EXPECT_EQ(w.Command2.Caption(), "L:Jx.AA.VCHBILL.MUI.39");
  EXPECT_EQ(w.HelpContextID(), 90100077);
  EXPECT_EQ(w.txtSeed.MaxLength(), static_cast<std::int32_t>(kMaxCounterDigits)) << "the counter's widest number";
}

TEST_F(SeedDialog, WithoutTheLanguageServiceTheDesignTextsStay) {
  host.language = false;
  frmSeedWindow& w = LoadSeed();
  EXPECT_EQ(w.PqFrmCaptionMgr.Caption(), "修改流水号");
  EXPECT_EQ(w.Label1.Caption(), "流水号:");
  EXPECT_EQ(w.Command1.Caption(), "确定(&O)");
  EXPECT_EQ(w.Command2.Caption(), "取消(&C)");
}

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

TEST_F(SeedDialog, TheCloseBoxUnloadsWithoutOutcome) {
  frmSeedWindow& w = LoadSeed();
  seed->Show();
  w.txtSeed.SetText("12");
  w.dialog()->close();
  EXPECT_FALSE(seed->bOK);
  EXPECT_FALSE(seed->IsLoaded());
  EXPECT_EQ(seed->window(), nullptr);
}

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
