// The rule editor as a whole: captions, tab pictures, help, the read-only rule pane,
// exit, and a second showing.
#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <fstream>

#include "engine/ModuleState.h"
#include "platform/controls/Help.h"
#include "tests/editor/editor_fixture.h"

using editortest::ChildTexts;
using editortest::EditorTest;
using pqcom::Variant;
using Texts = std::vector<std::string>;

namespace {

// Returns the captions of tabs 0 to 2 in index order, so a test compares all three at once as one
// list.
std::vector<std::string> TabCaptions(frmSetupWindow& w) {
  return {w.SSTab1.TabCaption(0), w.SSTab1.TabCaption(1), w.SSTab1.TabCaption(2)};
}

// Gives the file's first line, or an empty string when the file is missing or empty, because a
// failed open leaves getline nothing to read; the help tests use the empty string for "no viewer
// was started".
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A renderer that keeps what it was asked and answers a small PNG, or fails for the
// texts it is told to refuse.
struct RecordingRenderer {
  // The arguments of each TextToPic call, copied in call order, so a test can check the count, the
  // types and the values of any single call.
  std::vector<std::vector<Variant>> calls;
  // Text whose drawing throws; while it is empty no call fails, since the comparison is skipped.
  std::string refuse;

  // Builds a new fake object each time the host asks for a renderer; the handler captures this, so
  // the RecordingRenderer must outlive the dialog that calls it.
  pqcom::ComPtr<pqcom::IDispatch> Make() {
    auto* r = new FakeObject;
    // Arguments are recorded before the refusal check, so a refused text still counts among the
    // calls.
    r->On("TextToPic", [this](std::span<Variant> a) {
      calls.emplace_back(a.begin(), a.end());
      // The thrown ComError is how the dialog learns that a tab's picture could not be made.
      if (!refuse.empty() && a[0].ToText() == refuse) throw pqcom::ComError(5);
      // Each drawing that succeeds answers the same 24 by 12 blue image as PNG bytes; the tab
      // picture checks compare against this size.
      QImage img(24, 12, QImage::Format_ARGB32);
      img.fill(Qt::blue);
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      img.save(&buffer, "PNG");
      return Variant::Bytes(std::vector<std::uint8_t>(png.begin(), png.end()));
    });
    return pqcom::ComPtr<pqcom::IDispatch>(r);
  }
};

// Adds nothing to EditorTest; it only groups these tests under one name with the shared setup.
class RuleEditorShell : public EditorTest {};

TEST_F(RuleEditorShell, EveryCaptionComesFromTheLanguageService) {
  // With the renderer off, the tabs keep their design texts, which the end of this test checks;
  // the language fake answers each key as "L:" followed by the key.
  host.renderer = false;
  host.fakeLanguage = [] { return editortest::PrefixingLanguage("en-us"); };
  frmSetupWindow& w = ShowDialog();

  // The caption manager and the Qt window title must both carry the translated title.
  EXPECT_EQ(w.PqFrmCaptionMgr.Caption(), "L:Jx.AA.VCHBILL.020");
  EXPECT_EQ(w.dialog()->windowTitle().toStdString(), "L:Jx.AA.VCHBILL.020");
  const std::vector<std::pair<std::string, std::string>> shown = {
      {w.cmdOK.Caption(), "Jx.AA.VCHBILL.MUI.19"},      {w.cmdHelp.Caption(), "Jx.AA.VCHBILL.MUI.20"},
      {w.fraSetup.Caption(), "Jx.AA.VCHBILL.MUI.04"},   {w.chkAllowHand.Caption(), "Jx.AA.VCHBILL.MUI.05"},
      {w.chkRepeatRedo.Caption(), "Jx.AA.VCHBILL.MUI.06"}, {w.chkRdflag.Caption(), "Jx.AA.VCHBILL.MUI.07"},
      {w.Label15[1].Caption(), "Jx.AA.VCHBILL.MUI.08"}, {w.Label15[2].Caption(), "Jx.AA.VCHBILL.MUI.09"},
      {w.lbl[0].Caption(), "Jx.AA.VCHBILL.MUI.10"},     {w.lbl[1].Caption(), "Jx.AA.VCHBILL.MUI.11"},
      {w.lbl[2].Caption(), "Jx.AA.VCHBILL.MUI.12"},     {w.lbl[3].Caption(), "Jx.AA.VCHBILL.MUI.13"},
      {w.Label17[1].Caption(), "Jx.AA.VCHBILL.MUI.14"}, {w.fraPreview.Caption(), "Jx.AA.VCHBILL.MUI.15"},
      {w.Label3[1].Caption(), "Jx.AA.VCHBILL.MUI.16"},  {w.Label7.Caption(), "Jx.AA.VCHBILL.MUI.17"},
      {w.fraDetail.Caption(), "Jx.AA.VCHBILL.MUI.04"},  {w.Label3[0].Caption(), "Jx.AA.VCHBILL.MUI.21"},
      {w.Label4.Caption(), "Jx.AA.VCHBILL.MUI.22"},     {w.Label5.Caption(), "Jx.AA.VCHBILL.MUI.23"},
      {w.Label6.Caption(), "Jx.AA.VCHBILL.MUI.24"},     {w.cmdSave.Caption(), "Jx.AA.VCHBILL.MUI.25"},
      {w.cmdReset.Caption(), "Jx.AA.VCHBILL.MUI.CMDRESET"}, {w.txtCompose[3].Text(), "Jx.AA.VCHBILL.022"},
      {w.lvwBP.ColumnHeaders(1).Text(), "Jx.AA.VCHBILL.MUI.26"},
      {w.lvwBP.ColumnHeaders(2).Text(), "Jx.AA.VCHBILL.MUI.27"},
      {w.lvwBP.ColumnHeaders(3).Text(), "Jx.AA.VCHBILL.MUI.23"},
      {w.lvwBP.ColumnHeaders(4).Text(), "Jx.AA.VCHBILL.MUI.24"},
      {w.lvwNumber.ColumnHeaders(1).Text(), "Jx.AA.VCHBILL.MUI.28"},
      {w.lvwNumber.ColumnHeaders(5).Text(), "Jx.AA.VCHBILL.MUI.32"},
  };
  // Each control must show its own key with the "L:" prefix, so a control that kept its design
  // text or took another key fails here; fraSetup and fraDetail share one key, and the third lvwBP
  // header shares Label5's.
  for (const auto& [text, key] : shown) EXPECT_EQ(text, "L:" + key);
  // The language path also builds the list headers: four for lvwBP and five for lvwNumber, though
  // only some texts and one width are checked.
  EXPECT_EQ(w.lvwBP.ColumnHeaderCount(), 4);
  EXPECT_EQ(w.lvwNumber.ColumnHeaderCount(), 5);
  EXPECT_EQ(w.lvwNumber.ColumnHeaders(3).Width(), 1440);

  // Only the serial-basis label repeats its caption as tooltip.
  EXPECT_EQ(w.lbl[3].ToolTipText(), "L:Jx.AA.VCHBILL.MUI.13");
  // The other labels in the row get no tooltip from the language service.
  EXPECT_EQ(w.lbl[0].ToolTipText(), "");
  EXPECT_EQ(w.Label4.ToolTipText(), "");
  // The "+" signs between slots stay as designed whatever the language.
  for (std::int16_t k : {0, 3, 4}) EXPECT_EQ(w.lblAdd[k].Caption(), "+");

  // Without the renderer the tabs keep their design captions.
  EXPECT_EQ(TabCaptions(w), (Texts{"编号设置", "对照表", "查看流水号"}));
  // The help file name takes the locale id the language fake was given; compare "PB_Bas_.chm"
  // without the service and "zh-cn" by default.
  EXPECT_EQ(pqui::AppHelpFile(), "/opt/host/Help/PB_Bas_en-us.chm");
  EXPECT_EQ(w.HelpContextID(), 90100077);
}

TEST_F(RuleEditorShell, TheImageListsServeTheTreesToolbarAndListHeaders) {
  frmSetupWindow& w = ShowDialog();
  // Picture takes indices from 1 here, since index 16 of a list holding 16 is read: ImageList1
  // holds 16 pictures of 16 by 16 and ImageList2 two of 14 by 14.
  EXPECT_EQ(w.ImageList1.Count(), 16);
  EXPECT_EQ(w.ImageList1.Picture(16).size(), QSize(16, 16));
  EXPECT_EQ(w.ImageList2.Count(), 2);
  EXPECT_EQ(w.ImageList2.Picture(2).size(), QSize(14, 14));
  // The three trees and the toolbar share ImageList1, while ImageList2 serves only the column
  // header icons of both lists.
  for (pqui::PqTreeView* tree : {&w.tvwSetup, &w.tvwPrefix, &w.tvwNumber}) EXPECT_EQ(tree->GetImageList(), &w.ImageList1);
  EXPECT_EQ(w.tblMain.GetImageList(), &w.ImageList1);
  EXPECT_EQ(w.lvwBP.ColumnHeaderIcons(), &w.ImageList2);
  EXPECT_EQ(w.lvwNumber.ColumnHeaderIcons(), &w.ImageList2);
}

TEST_F(RuleEditorShell, TheRendererDrawsEachTabsCaptionInTheTabFont) {
  RecordingRenderer renderer;
  host.fakeRenderer = [&] { return renderer.Make(); };
  frmSetupWindow& w = ShowDialog();

  // One drawing per tab, in tab order.
  ASSERT_EQ(renderer.calls.size(), 3u);
  const std::vector<Variant>& first = renderer.calls[0];
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(first[0].ToText(), "编号设置");
  EXPECT_EQ(first[1].ToText(), "Tahoma");
  // The third argument must be a Currency variant holding 9.75, not a plain double.
  EXPECT_EQ(first[2].type(), pqcom::VarType::Currency);
  EXPECT_DOUBLE_EQ(first[2].ToDouble(), 9.75);
  // The fourth to sixth arguments are fixed small integers: -1, 0 and 0.
  EXPECT_EQ(first[3], Variant(std::int16_t{-1}));
  EXPECT_EQ(first[4], Variant(std::int16_t{0}));
  EXPECT_EQ(first[5], Variant(std::int16_t{0}));
  EXPECT_EQ(first[6].GetDispatch(), nullptr) << "no object";
  EXPECT_NE(first[7].GetDispatch(), nullptr) << "the dialog itself";
  EXPECT_EQ(renderer.calls[2][0].ToText(), "查看流水号");

  // Once pictures are drawn, the captions are emptied so that no tab shows its text as well as its
  // picture.
  EXPECT_EQ(TabCaptions(w), (Texts{"", "", ""}));
  // Every tab shows the renderer's 24 by 12 image.
  for (std::int16_t tab = 0; tab < 3; ++tab) EXPECT_EQ(w.SSTab1.TabPicture(tab).size(), QSize(24, 12));
}

TEST_F(RuleEditorShell, ATabWhosePictureFailsShowsNeitherTextNorPicture) {
  RecordingRenderer renderer;
  renderer.refuse = "对照表";
  host.fakeRenderer = [&] { return renderer.Make(); };
  frmSetupWindow& w = ShowDialog();
  // The refused tab still loses its caption, and its failure does not stop the tabs after it from
  // getting pictures.
  EXPECT_EQ(TabCaptions(w), (Texts{"", "", ""}));
  EXPECT_FALSE(w.SSTab1.TabPicture(0).isNull());
  EXPECT_TRUE(w.SSTab1.TabPicture(1).isNull());
  EXPECT_FALSE(w.SSTab1.TabPicture(2).isNull());
}

TEST_F(RuleEditorShell, WithoutTheLanguageServiceEveryControlKeepsItsDesignText) {
  // Runs once without and once with the renderer; module state is reset each round so the first
  // showing leaves nothing behind, and the login object is put back after the reset.
  for (bool renderer : {false, true}) {
    SCOPED_TRACE(renderer ? "with renderer" : "without renderer");
    editortest::ResetModuleState();
    Module().gLogin = pqcom::ComPtr<pqcom::IDispatch>(login);
    host.language = false;
    host.renderer = renderer;
    frmSetupWindow& w = ShowDialog();
    EXPECT_EQ(w.PqFrmCaptionMgr.Caption(), "单据编号设置");
    EXPECT_EQ(w.cmdOK.Caption(), "退出(&E)");
    EXPECT_EQ(w.cmdHelp.Caption(), "帮助(&H)");
    EXPECT_EQ(w.chkRepeatRedo.Caption(), "手工改动,重号时自动重取(&T)");
    EXPECT_EQ(w.Label3[1].Caption(), "单据编号  =");
    EXPECT_EQ(w.cmdReset.Caption(), "重新自动生成对照码");
    EXPECT_EQ(w.txtCompose[3].Text(), "流水号");
    EXPECT_EQ(w.lbl[3].ToolTipText(), "流水依据");
    // Without the language service, no column headers are built at all.
    EXPECT_EQ(w.lvwBP.ColumnHeaderCount(), 0);
    EXPECT_EQ(w.lvwNumber.ColumnHeaderCount(), 0);
    // With the renderer, captions are still emptied, because the pictures are drawn from the
    // design texts.
    const Texts tabs = renderer ? Texts{"", "", ""} : Texts{"编号设置", "对照表", "查看流水号"};
    EXPECT_EQ(TabCaptions(w), tabs);
    // No language service means an empty locale id in the help file's name.
    EXPECT_EQ(pqui::AppHelpFile(), "/opt/host/Help/PB_Bas_.chm") << "no locale id";
  }
}

TEST_F(RuleEditorShell, WithoutLoginObjectTheHelpFileLacksTheInstallationFolder) {
  // With the login gone, the help path starts at "/Help", and the setup tree holds only its root.
  Module().gLogin.reset();
  frmSetupWindow& w = ShowDialog();
  EXPECT_EQ(pqui::AppHelpFile(), "/Help/PB_Bas_zh-cn.chm");
  EXPECT_EQ(w.tvwSetup.Count(), 1) << "no login object: no started subsystem";
}

TEST_F(RuleEditorShell, TheHelpButtonPostsF1ToTheDialog) {
  // Creates an install folder that does hold the zh-cn help file, so that the viewer is started
  // rather than a message box shown.
  const std::string install = editortest::InstallFolderWithHelp("zh-cn");
  login->SetInstallPath(install);
  frmSetupWindow& w = ShowDialog();
  w.cmdHelp.button()->click();
  // The click posts F1 rather than sending it, so the viewer log stays empty until events are
  // processed.
  EXPECT_EQ(FirstLine(helpLog), "") << "posted, not sent: nothing yet";
  QCoreApplication::processEvents();
  // The viewer is logged with the file path and the help context id, separated by a tab.
  EXPECT_EQ(FirstLine(helpLog), install + "/Help/PB_Bas_zh-cn.chm\t90100077");
  EXPECT_TRUE(editortest::MessageBoxLines(msgLog).empty());
}

TEST_F(RuleEditorShell, TheHelpButtonSaysWhenTheHelpFileIsMissing) {
  // The default install folder has no help file, so one error box names the missing path and no
  // viewer runs.
  frmSetupWindow& w = ShowDialog();
  w.cmdHelp.button()->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(FirstLine(helpLog), "") << "no viewer for a file that is not there";
  EXPECT_EQ(editortest::MessageBoxLines(msgLog),
            std::vector<std::string>{"host\t16\t错误\t帮助文件\"/opt/host/Help/PB_Bas_zh-cn.chm\"不存在"});
}

TEST_F(RuleEditorShell, TheRulePaneOpensReadOnlyAndBlank) {
  frmSetupWindow& w = ShowDialog();
  EXPECT_EQ(w.SSTab1.Tab(), 0);
  int switched = 0;
  // Walks every control placed directly in fraSetup: labels stay enabled, and every other control
  // is disabled, with combo boxes and edit boxes given the button-face colour.
  for (pqui::Control* c : w.Controls()) {
    if (c->Container() != &w.fraSetup) continue;
    if (c->TypeName() == "PqLabel") {
      EXPECT_TRUE(c->Enabled()) << "labels are left alone";
      continue;
    }
    ++switched;
    EXPECT_FALSE(c->Enabled()) << c->TypeName();
    if (c->TypeName() == "PqComboBox" || c->TypeName() == "PQEDIT") {
      EXPECT_EQ(c->BackColor(), pqui::kColorButtonFace);
    }
  }
  // The 21 switched controls break down as the trailing comment lists; adding or removing a
  // control in the pane changes this sum.
  EXPECT_EQ(switched, 3 + 4 + 3 + 4 + 2 + 1 + 3 + 1);  // kinds, sizes, rules, rule boxes, serial, start, checks, line
  // The rule boxes and the content box start hidden, and txtCompose is outside fraSetup, so it
  // stays enabled.
  for (std::int16_t k = 0; k < 4; ++k) EXPECT_FALSE(w.txtRule[k].Visible());
  EXPECT_FALSE(w.txtContent.Visible());
  EXPECT_TRUE(w.txtCompose[0].Enabled()) << "the preview is not in the rule pane";
  // The edit toolbar's buttons start disabled until a bill type is opened.
  for (const char* key : {"modify", "cancle", "preview", "save"}) EXPECT_FALSE(w.tblMain.Buttons(key).Enabled());
}

TEST_F(RuleEditorShell, EscClosesNothing) {
  frmSetupWindow& w = ShowDialog();
  // Esc is pressed on both the dialog and the tree; the dialog must stay shown with no message
  // box.
  QTest::keyClick(w.dialog(), Qt::Key_Escape);
  QTest::keyClick(w.tvwSetup.treeWidget(), Qt::Key_Escape);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_TRUE(editortest::MessageBoxLines(msgLog).empty());
}

TEST_F(RuleEditorShell, ASecondShowingStartsOverWhateverTheFirstLeft) {
  frmSetupWindow& first = ShowDialog();
  // Leaves a changed tab, an enabled prefix box and an expanded subsystem behind, then exits with
  // OK, which unloads the dialog.
  first.SSTab1.SetTab(2);
  first.comboxPrefix[0].SetEnabled(true);
  first.tvwSetup.Item("Root").Child()->SetExpanded(true);
  first.cmdOK.button()->click();
  EXPECT_FALSE(dialog->IsLoaded());
  EXPECT_FALSE(first.dialog()->isVisible());

  // The same dialog object is shown again, so any state it kept from the first showing would
  // appear in the checks below.
  dialog->strConnect = connectString();
  dialog->Show();
  frmSetupWindow& second = *dialog->window();
  EXPECT_EQ(second.SSTab1.Tab(), 0);
  EXPECT_FALSE(second.comboxPrefix[0].Enabled());
  // The subsystem that was expanded is back to its single "__DUMMY__" child.
  EXPECT_EQ(ChildTexts(*second.tvwSetup.Item("Root").Child()), Texts{"__DUMMY__"});
}

}  // namespace
