// The edit cycle of the rule pane on the sample account: opening a bill type, the edit
// task "AS034M", the toolbar, the checks before a rule is stored, the 30-character check
// over every bill type, closing during an edit, and the dialog title.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ModGolbal.h"
#include "engine/ModuleState.h"
#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;
using pqcom::Variant;
using pqui::Node;
using Texts = std::vector<std::string>;

namespace {

const std::string kTitle = "单据编号设置";

// Bill type 88, the purchase order, as the sample stores it: vendor (3), site number (2),
// constant "PO" (2), serial 4.
class EditMode : public EditorTest {
 protected:
  void TearDown() override {
    unsetenv("PQ_MSGBOX_ANSWER");
    EditorTest::TearDown();
  }

  frmSetupWindow& Show() {
    w = &ShowDialog();
    login->ClearCalls();
    return *w;
  }

  // Opens every subsystem so that its bill types are in the tree.
  Node& BillNode(const std::string& cardNumber) {
    for (Node* s = w->tvwSetup.Item("Root").Child(); s; s = s->Next()) s->SetExpanded(true);
    return w->tvwSetup.Item("T" + cardNumber);
  }
  // A click on a node, as the user makes it: the node is selected, then NodeClick.
  void ClickNode(Node& node) {
    w->tvwSetup.SetSelectedItem(&node);
    w->tvwSetup.NodeClick(node);
  }
  void OpenBill(const std::string& cardNumber) { ClickNode(BillNode(cardNumber)); }
  void Press(const std::string& key) { w->tblMain.Buttons(key).action()->trigger(); }

  // "modify", "cancle", "preview", "save": which are enabled.
  Texts EnabledButtons() const {
    Texts on;
    for (const char* key : {"modify", "cancle", "preview", "save"})
      if (w->tblMain.Buttons(key).Enabled()) on.push_back(key);
    return on;
  }
  std::string Title() const { return w->PqFrmCaptionMgr.Caption(); }
  // The edit task's claims (-1) and releases (0), in order.
  Texts EditTaskCalls() const {
    Texts calls;
    for (const std::string& c : login->Calls())
      if (c.rfind("TaskExec AS034M", 0) == 0) calls.push_back(c.substr(16));
    return calls;
  }
  Texts Messages() const { return editortest::MessageBoxLines(msgLog); }
  void Answer(int answer) { setenv("PQ_MSGBOX_ANSWER", std::to_string(answer).c_str(), 1); }

  std::string Stored(const std::string& cardNumber, const std::string& column) const {
    return NullToStr(Open()
                         ->Query("SELECT " + column + " AS v FROM VoucherNumber WHERE CardNumber = ?",
                                 {Variant(cardNumber)})
                         .Field("v"));
  }
  bool Editing() const { return w->comboxPrefix[0].Enabled(); }

  frmSetupWindow* w = nullptr;
};

// ---- opening a bill type ----

TEST_F(EditMode, TheToolbarIsOffUntilABillTypeIsOpened) {
  Show();
  EXPECT_TRUE(EnabledButtons().empty());
}

TEST_F(EditMode, OpeningABillTypeShowsItsRuleReadOnlyAndReleasesTheTask) {
  Show();
  OpenBill("88");
  EXPECT_EQ(Title(), kTitle + " -[采购订单]");
  EXPECT_EQ(EnabledButtons(), (Texts{"modify", "preview"}));
  EXPECT_EQ(EditTaskCalls(), Texts{"0"});
  EXPECT_EQ(w->comboxPrefix[0].Text(), "供应商");
  EXPECT_EQ(w->txtSize[0].Text(), "3");
  EXPECT_EQ(w->txtSize[3].Text(), "4");
  EXPECT_FALSE(Editing());
  EXPECT_EQ(w->comboxPrefix[0].BackColor(), pqui::kColorButtonFace);
  EXPECT_TRUE(Messages().empty());
}

// ---- modify ----

TEST_F(EditMode, ModifyClaimsTheTaskAndMakesTheRuleEditable) {
  Show();
  OpenBill("88");
  Press("modify");
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1"}));
  EXPECT_EQ(EnabledButtons(), (Texts{"cancle", "preview", "save"}));
  EXPECT_EQ(Title(), kTitle + " -[采购订单 *]");
  EXPECT_TRUE(Editing());
  EXPECT_EQ(w->comboxPrefix[0].BackColor(), pqui::kColorWhite);
  // The kind handlers' defaults are overwritten by the stored rule.
  EXPECT_EQ(w->txtSize[0].Text(), "3");
  EXPECT_EQ(w->txtRule[2].Text(), "PO");
  EXPECT_EQ(w->chkRdflag.Value(), 0);
  EXPECT_FALSE(w->chkRdflag.Enabled()) << "the purchase order has no receive/send type";
}

TEST_F(EditMode, ModifyOnAFullyManualRuleLeavesOnlyTheOptionBoxes) {
  Show();
  OpenBill("26");  // the purchase invoice is numbered by hand
  ASSERT_EQ(w->chkAllowHand.Value(), 1);
  Press("modify");
  EXPECT_TRUE(w->chkAllowHand.Enabled());
  EXPECT_TRUE(w->chkRepeatRedo.Enabled());
  EXPECT_FALSE(w->txtStart.Enabled());
}

struct RefusedClaim {
  const char* name;
  Variant answer;  // the login object's answer; Missing: the call itself fails
};

class EditModeRefused : public EditMode, public ::testing::WithParamInterface<RefusedClaim> {};

TEST_P(EditModeRefused, ARefusedClaimShowsTheHostsReasonAndStaysInBrowseMode) {
  Show();
  OpenBill("88");
  login->SetShareString("张伟正在修改单据编号");
  if (GetParam().answer.IsMissing())
    login->SetMemberError("TaskExec", 5);
  else
    login->SetTaskAnswer("AS034M", GetParam().answer);
  Press("modify");
  EXPECT_EQ(Messages(), Texts{"host\t64\t提示\t张伟正在修改单据编号"});
  EXPECT_EQ(EnabledButtons(), (Texts{"modify", "preview"}));
  EXPECT_EQ(Title(), kTitle + " -[采购订单]");
  EXPECT_FALSE(Editing());

  // Nothing is edited, so closing asks nothing.
  EXPECT_TRUE(dialog->Unload());
  EXPECT_EQ(Messages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, EditModeRefused,
                         ::testing::Values(RefusedClaim{"False", Variant(false)},
                                           RefusedClaim{"Null", Variant::Null()},
                                           RefusedClaim{"CallFails", Variant::Missing()}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(EditMode, WithoutALoginObjectModifyIsRefusedWithoutExplanation) {
  Show();
  OpenBill("88");
  Module().gLogin.reset();
  Press("modify");
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(EnabledButtons(), (Texts{"modify", "preview"}));
  EXPECT_TRUE(dialog->Unload()) << "a close without login object still closes";
}

// ---- cancel and preview ----

TEST_F(EditMode, CancelShowsTheEngineObjectsRuleAgainNotTheDatabases) {
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[0].SetText("5");
  Open()->Execute("UPDATE VoucherNumber SET Prefix1Len = 7 WHERE CardNumber = '88'");
  Press("cancle");
  EXPECT_EQ(w->txtSize[0].Text(), "3");
  EXPECT_EQ(EnabledButtons(), (Texts{"modify", "preview"}));
  EXPECT_EQ(Title(), kTitle + " -[采购订单]");
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1", "0"}));
  EXPECT_FALSE(Editing());
}

TEST_F(EditMode, PreviewRedrawsBothLinesAndChangesNoState) {
  Show();
  OpenBill("88");
  w->txtPreview.SetText("");
  Press("preview");
  EXPECT_EQ(w->txtPreview.Text(), "*******0001");
  EXPECT_EQ(w->txtCompose[0].Text(), "供应商");
  EXPECT_EQ(EnabledButtons(), (Texts{"modify", "preview"}));
}

// ---- storing ----

TEST_F(EditMode, SaveStoresTheRuleEndsEditModeAndGeneratesTheMissingCodes) {
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[0].SetText("4");
  Press("save");
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Stored("88", "Prefix1Len"), "4");
  EXPECT_EQ(EnabledButtons(), (Texts{"modify", "preview"}));
  EXPECT_EQ(Title(), kTitle + " -[采购订单]");
  EXPECT_FALSE(Editing());
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1", "0"}));
  // The vendor V003 had no contrapose code; it gets one of the stored length.
  EXPECT_EQ(NullToStr(Open()
                          ->Query("SELECT cCode FROM VoucherContrapose WHERE cContent = 'vendor' AND cSeed = 'V003'")
                          .Field("cCode")),
            "V003");
}

TEST_F(EditMode, AStoreTheAccountRefusesIsToldAndKeepsTheEditUntilItIsStored) {
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[0].SetText("4");
  editortest::RefuseRuleStores(*Open());
  Press("save");
  EXPECT_EQ(Messages(), Texts{editortest::kRuleNotStored});
  EXPECT_EQ(Stored("88", "Prefix1Len"), "3");
  EXPECT_EQ(EnabledButtons(), (Texts{"cancle", "preview", "save"}));
  EXPECT_EQ(Title(), kTitle + " -[采购订单 *]");
  EXPECT_TRUE(Editing());
  EXPECT_EQ(w->txtSize[0].Text(), "4");
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1"})) << "the task stays held";
  EXPECT_EQ(NullToLng(Open()->Query("SELECT COUNT(*) AS n FROM VoucherContrapose WHERE cSeed = 'V003'").Field("n")), 0)
      << "no contrapose code made for a length never stored";

  // Yes to the close's question tries the store again; refused, the dialog stays open.
  Answer(6);
  EXPECT_FALSE(dialog->Unload());
  EXPECT_TRUE(dialog->IsLoaded());
  EXPECT_EQ(Messages(), (Texts{editortest::kRuleNotStored, "host\t36\t提示\t单据编号设置已经修改，是否保存?", editortest::kRuleNotStored}));
  EXPECT_TRUE(Editing());
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1"}));

  // Once the account takes stores again, the same edit is stored.
  Open()->Execute("DROP TRIGGER refuse_rule_store");
  Press("save");
  EXPECT_EQ(Stored("88", "Prefix1Len"), "4");
  EXPECT_EQ(EnabledButtons(), (Texts{"modify", "preview"}));
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1", "0"}));
}

struct SaveCheck {
  const char* name;
  // Length boxes of the three slots and the serial (nullptr: as loaded), and the constant
  // slot's rule text.
  const char* len[4];
  const char* constantRule;
  bool emptyThirdSlot;
  const char* message;  // the message line expected
  const char* start = nullptr;  // the start value box (nullptr: as loaded)
};

class EditModeSaveCheck : public EditMode, public ::testing::WithParamInterface<SaveCheck> {};

// The sample's serial length is 4.
const char kStartRange[] = "host\t16\t错误\t起始值必须是0到9999之间的整数";

TEST_P(EditModeSaveCheck, ARefusedRuleKeepsTheEditAndIsNotStored) {
  const SaveCheck& c = GetParam();
  Show();
  OpenBill("88");
  Press("modify");
  if (c.emptyThirdSlot) w->comboxPrefix[2].SetListIndex(0);
  if (c.constantRule) w->txtRule[2].SetText(c.constantRule);
  for (std::int16_t k = 0; k < 4; ++k)
    if (c.len[k]) w->txtSize[k].SetText(c.len[k]);
  if (c.start) w->txtStart.SetText(c.start);
  Press("save");
  EXPECT_EQ(Messages(), Texts{c.message});
  EXPECT_EQ(Stored("88", "Prefix1Len"), "3");
  EXPECT_EQ(Stored("88", "GlideLen"), "4");
  EXPECT_EQ(EnabledButtons(), (Texts{"cancle", "preview", "save"}));
  EXPECT_EQ(Title(), kTitle + " -[采购订单 *]");
  EXPECT_TRUE(Editing());
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1"})) << "the task stays held";
}

INSTANTIATE_TEST_SUITE_P(
    Checks, EditModeSaveCheck,
    ::testing::Values(
        SaveCheck{"ConstantLongerThanItsText", {nullptr, nullptr, "3", nullptr}, "AB", false,
                  "host\t16\t错误\t前缀3长度和输入的长度不符!请核查后再试"},
        SaveCheck{"ConstantCountedInAnsiBytes", {nullptr, nullptr, "3", nullptr}, "中文", false,
                  "host\t16\t错误\t前缀3长度和输入的长度不符!请核查后再试"},
        // 31 in all: refused before the empty slot's length is looked at
        SaveCheck{"TotalOver30", {"10", "10", "10", "1"}, nullptr, true,
                  "host\t16\t错误\t单据编号的总长度大于30位,请核查后再试!"},
        SaveCheck{"ChosenKindWithEmptyLength", {"", nullptr, nullptr, nullptr}, nullptr, false,
                  "host\t16\t错误\t前缀1的长度不能为0,请请核查后再试！"},
        SaveCheck{"ChosenKindWithLengthZero", {"0", nullptr, nullptr, nullptr}, nullptr, false,
                  "host\t16\t错误\t前缀1的长度不能为0,请请核查后再试！"},
        SaveCheck{"EmptySlotWithALength", {nullptr, nullptr, "2", nullptr}, nullptr, true,
                  "host\t16\t错误\t前缀3的长度不为0,请修改前缀长度或选择一个前缀!"},
        SaveCheck{"SerialZero", {nullptr, nullptr, nullptr, "0"}, nullptr, false,
                  "host\t16\t错误\t流水依据的长度不能为0\\n\\n请请核查后再试"},
        SaveCheck{"SerialOver20", {nullptr, nullptr, nullptr, "21"}, nullptr, false,
                  "host\t16\t错误\t流水依据的长度不能超过20位!,请请核查后再试"},
        // Nothing the engine could not number from is stored: a negative length is no
        // length, a start value below zero or beyond the stored range no start.
        SaveCheck{"ChosenKindWithNegativeLength", {"-3", nullptr, nullptr, nullptr}, nullptr, false,
                  "host\t16\t错误\t前缀1的长度不能为0,请请核查后再试！"},
        SaveCheck{"EmptySlotWithANegativeLength", {nullptr, nullptr, "-3", nullptr}, nullptr, true,
                  "host\t16\t错误\t前缀3的长度不为0,请修改前缀长度或选择一个前缀!"},
        SaveCheck{"SerialNegative", {nullptr, nullptr, nullptr, "-1"}, nullptr, false,
                  "host\t16\t错误\t流水依据的长度不能为0\\n\\n请请核查后再试"},
        // A start value is a whole number from 0 to the serial's nines, within the stored
        // 32 bits: a wider one would fail every new counter key with 2006.
        SaveCheck{"StartBelowZero", {}, nullptr, false, kStartRange, "-5"},
        SaveCheck{"StartRoundedBelowZero", {}, nullptr, false, kStartRange, "-1.5"},
        SaveCheck{"StartBeyond32Bits", {nullptr, nullptr, nullptr, "12"}, nullptr, false,
                  "host\t16\t错误\t起始值必须是0到2147483647之间的整数", "9999999999"},
        SaveCheck{"StartWiderThanTheSerial", {nullptr, nullptr, nullptr, "4"}, nullptr, false, kStartRange, "123456"},
        SaveCheck{"StartWiderThanTheSerialWithLeadingZeros", {}, nullptr, false, kStartRange, "0010000"},
        SaveCheck{"StartNoNumber", {}, nullptr, false, kStartRange, "abc"},
        SaveCheck{"StartEmpty", {}, nullptr, false, kStartRange, ""},
        SaveCheck{"StartWithAFraction", {}, nullptr, false, kStartRange, "3.0"},
        // Full-width digits (an input method left in full-width mode) are no number.
        SaveCheck{"StartInFullWidthDigits", {}, nullptr, false, kStartRange, "１２"},
        SaveCheck{"SerialInFullWidthDigits", {nullptr, nullptr, nullptr, "１２"}, nullptr, false,
                  "host\t16\t错误\t流水依据的长度不能为0\\n\\n请请核查后再试"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EditMode, AConstantOfTwoDoubleByteCharactersTakesFourAndASerialOf20Passes) {
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[2].SetText("4");
  w->txtRule[2].SetText("中文");
  w->txtSize[3].SetText("20");
  Press("save");
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Stored("88", "Prefix3Rule"), "中文");
  EXPECT_EQ(Stored("88", "GlideLen"), "20");
}

TEST_F(EditMode, AStartValueAsWideAsTheSerialIsStoredAsItsNumber) {
  Show();
  OpenBill("88");
  for (const auto& [start, stored] : {std::pair{"9999", "9999"}, std::pair{" 0012 ", "12"}}) {
    SCOPED_TRACE(start);
    Press("modify");
    w->txtStart.SetText(start);
    Press("save");
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Stored("88", "iStartNumber"), stored);
  }
}

TEST_F(EditMode, ARemoteNumberMustBeTwoLongAndIsToldAsInformation) {
  Open()->Execute(
      "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose, Caption)"
      " VALUES ('88', 'cRemote', 4, 2, '远程号')");
  Show();
  OpenBill("88");
  Press("modify");
  w->comboxPrefix[1].SetText("远程号");
  w->txtSize[1].SetText("3");
  Press("save");
  EXPECT_EQ(Messages(), Texts{"host\t64\t提示\t远程号的长度必需等于2,请核查后再试"});
  EXPECT_TRUE(Editing());
}

TEST_F(EditMode, AShortSerialAsksAndNoKeepsTheEdit) {
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[3].SetText("3");
  Answer(7);
  Press("save");
  EXPECT_EQ(Messages(), Texts{"host\t68\t警告\t流水依据的长度太小！流水号只能从001到999\\r\\n\\r\\n是否保存?"});
  EXPECT_EQ(Stored("88", "GlideLen"), "4");
  EXPECT_EQ(EnabledButtons(), (Texts{"cancle", "preview", "save"}));

  Answer(6);
  Press("save");
  EXPECT_EQ(Stored("88", "GlideLen"), "3");
  EXPECT_EQ(EnabledButtons(), (Texts{"modify", "preview"}));
}

TEST_F(EditMode, AShortSerialAsksNothingForFullyManualNumberingOrFromFourOn) {
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[3].SetText("4");
  Press("save");
  EXPECT_EQ(Stored("88", "GlideLen"), "4");

  Press("modify");
  w->chkAllowHand.SetValue(1);
  w->txtSize[3].SetText("2");
  Press("save");
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Stored("88", "GlideLen"), "2");
  EXPECT_EQ(Stored("88", "bAllowHandWork"), "1");
}

// ---- the 30-character check over every bill type ----

TEST_F(EditMode, AnotherBillTypeThatWouldGrowPast30IsNamedAndNothingIsStored) {
  // The purchase invoice holds the vendor in its second slot: 10 + 5, serial 10.
  Open()->Execute(
      "UPDATE VoucherNumber SET Prefix1 = 'dDate', Prefix1Len = 10, Prefix1Rule = '年',"
      " Prefix2 = 'cVenCode', Prefix2Len = 5, Prefix2Rule = '', GlideLen = 10 WHERE CardNumber = '26'");
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[0].SetText("12");  // 12 + 2 + 2 + 4 = 20 here, but 32 for the invoice
  Press("save");
  EXPECT_EQ(Messages(),
            Texts{"host\t16\t错误\t由于你修改了前缀位长,导致 \"采购发票\" 的单据编码总长超过30位\\n请您修改长度再保存!"});
  EXPECT_EQ(Stored("88", "Prefix1Len"), "3");
  EXPECT_EQ(Stored("26", "Prefix2Len"), "5");
  EXPECT_TRUE(Editing());
}

TEST_F(EditMode, AKindStoredInAnotherLetterCaseIsWeighedToo) {
  // The store would carry the new length to this row as well: the rule table compares
  // codes without regard to case.
  Open()->Execute(
      "UPDATE VoucherNumber SET Prefix1 = 'dDate', Prefix1Len = 10, Prefix1Rule = '年',"
      " Prefix2 = 'CVENCODE', Prefix2Len = 5, Prefix2Rule = '', GlideLen = 10 WHERE CardNumber = '26'");
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[0].SetText("12");
  Press("save");
  EXPECT_EQ(Messages(),
            Texts{"host\t16\t错误\t由于你修改了前缀位长,导致 \"采购发票\" 的单据编码总长超过30位\\n请您修改长度再保存!"});
  EXPECT_EQ(Stored("88", "Prefix1Len"), "3");
  EXPECT_EQ(Stored("26", "Prefix2Len"), "5");
}

TEST_F(EditMode, TheEditedBillTypeIsWeighedWithItsStoredSerialLength) {
  Open()->Execute(
      "UPDATE VoucherNumber SET Prefix1Len = 10, Prefix2 = '', Prefix2Len = 0, Prefix3 = '',"
      " Prefix3Len = 0, Prefix3Rule = '', GlideLen = 20 WHERE CardNumber = '88'");
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[0].SetText("12");
  w->txtSize[3].SetText("18");  // 30 as edited, 32 with the stored serial
  Press("save");
  EXPECT_EQ(Messages(),
            Texts{"host\t16\t错误\t由于你修改了前缀位长,导致 \"采购订单\" 的单据编码总长超过30位\\n请您修改长度再保存!"});
  EXPECT_EQ(Stored("88", "Prefix1Len"), "10");
}

TEST_F(EditMode, RepeatCheckThatCannotReadShowsTheFailureAndLetsTheStoreGoOn) {
  Show();
  dialog->strConnect = "sqlite3://db=/nonexistent/PQDATA_001_2026.db";
  std::string name = "unchanged";
  EXPECT_FALSE(dialog->RepeatCheck(name));
  EXPECT_EQ(name, "unchanged");
  const Texts lines = Messages();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("host\t0\t\t", 0), 0u) << lines[0];
  EXPECT_GT(lines[0].size(), 8u) << "the failure's description";
}

// ---- subsystem nodes, other bill types and closing ----

TEST_F(EditMode, ASubsystemNodeDuringAnEditTurnsTheButtonsOffButKeepsTheEdit) {
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[0].SetText("5");
  Node& purchasing = *BillNode("88").Parent();
  ClickNode(purchasing);
  EXPECT_TRUE(EnabledButtons().empty());
  EXPECT_EQ(Title(), kTitle);
  EXPECT_TRUE(Editing());
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1"}));

  // Back on the numbering tab the title marks the edit: "modify" is off.
  w->SSTab1.SetTab(1);
  EXPECT_EQ(Title(), kTitle);
  w->SSTab1.SetTab(0);
  EXPECT_EQ(Title(), kTitle + " -[采购管理 *]");

  // The same bill type again goes on with its edit: nothing reloaded, nothing asked.
  OpenBill("88");
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1"}));
  EXPECT_EQ(w->txtSize[0].Text(), "5");
  EXPECT_EQ(EnabledButtons(), (Texts{"cancle", "preview", "save"}));
  EXPECT_EQ(Title(), kTitle + " -[采购订单 *]");
  EXPECT_TRUE(Editing());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(EditMode, ClosingDuringAnEditAsksAndARefusedRuleKeepsTheDialogOpen) {
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[3].SetText("0");
  Answer(6);
  EXPECT_FALSE(dialog->Unload());
  EXPECT_TRUE(dialog->IsLoaded());
  EXPECT_EQ(Messages(), (Texts{"host\t36\t提示\t单据编号设置已经修改，是否保存?",
                               "host\t16\t错误\t流水依据的长度不能为0\\n\\n请请核查后再试"}));
  EXPECT_TRUE(Editing());
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1"}));
}

TEST_F(EditMode, AWindowInFrontOfTheDialogLeavesAnEmptiedLengthBoxAsItIs) {
  Show();
  OpenBill("88");
  Press("modify");
  QApplication::setActiveWindow(w->dialog());
  w->txtSize[0].lineEdit()->setFocus();
  QCoreApplication::processEvents();
  w->txtSize[0].SetText("");
  // What the closing question does to the focused box: another window comes to the front.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QCoreApplication::processEvents();
  EXPECT_EQ(w->comboxPrefix[0].Text(), "供应商") << "the slot keeps its kind";
  EXPECT_EQ(w->txtSize[0].Text(), "");

  Answer(6);
  EXPECT_FALSE(dialog->Unload()) << "the save refuses the kind without length";
  EXPECT_EQ(Messages().back(), "host\t16\t错误\t前缀1的长度不能为0,请请核查后再试！");
  EXPECT_EQ(Stored("88", "Prefix1"), "cVenCode");
  EXPECT_EQ(Stored("88", "Prefix1Len"), "3");
}

TEST_F(EditMode, ClosingDuringAnEditWithYesStoresTheRuleAndReleasesTheTask) {
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[0].SetText("4");
  Answer(6);
  EXPECT_TRUE(dialog->Unload());
  EXPECT_EQ(Stored("88", "Prefix1Len"), "4");
  EXPECT_EQ(EditTaskCalls().back(), "0");
}

TEST_F(EditMode, ClosingDuringAnEditWithNoDropsTheEdit) {
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[0].SetText("4");
  Answer(7);
  EXPECT_TRUE(dialog->Unload());
  EXPECT_EQ(Messages(), Texts{"host\t36\t提示\t单据编号设置已经修改，是否保存?"});
  EXPECT_EQ(Stored("88", "Prefix1Len"), "3");
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1", "0"}));
}

TEST_F(EditMode, AWindowThatGoesWithoutAnUnloadStillEndsTheEdit) {
  // A modal showing whose loop the host ends (quit, exit): no close, no question.
  dialog = std::make_unique<frmSetup>();
  dialog->strConnect = connectString();
  QTimer::singleShot(0, [this] {
    w = dialog->window();
    OpenBill("88");
    Press("modify");
    w->txtSize[0].SetText("4");
    w->dialog()->done(0);
  });
  // Only a showing that never ends meets this: the test fails instead of hanging.
  QTimer::singleShot(30000, [] {
    if (QWidget* stuck = QApplication::activeModalWidget()) stuck->close();
  });
  dialog->ShowModal();
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1", "0"}));
  // The next showing is no edit: closing it asks nothing.
  dialog->Show();
  EXPECT_TRUE(dialog->Unload());
  EXPECT_TRUE(Messages().empty());

  // The window let go of while the application goes away.
  login->ClearCalls();
  Show();
  OpenBill("88");
  Press("modify");
  dialog->ReleaseWindow();
  EXPECT_EQ(EditTaskCalls(), (Texts{"0", "-1", "0"}));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Stored("88", "Prefix1Len"), "3");
}

TEST_F(EditMode, ClosingReleasesTheTaskEvenWhenTheReleaseFails) {
  Show();
  OpenBill("88");
  login->SetMemberError("TaskExec", 5);
  EXPECT_TRUE(dialog->Unload());
  EXPECT_EQ(EditTaskCalls().back(), "0");
}

// ---- the title on the other tabs ----

TEST_F(EditMode, TheOtherTabsTitleTheirOwnTreesSelection) {
  Show();
  OpenBill("88");
  Press("modify");
  w->SSTab1.SetTab(2);
  EXPECT_EQ(Title(), kTitle) << "nothing chosen in the number history tree";
  Node& first = *w->tvwNumber.Item("Root").Child();
  w->tvwNumber.SetSelectedItem(&first);
  w->SSTab1.SetTab(1);
  w->SSTab1.SetTab(2);
  EXPECT_EQ(Title(), kTitle + " -[" + first.Text() + "]") << "never marked as edited";
  w->SSTab1.SetTab(0);
  EXPECT_EQ(Title(), kTitle + " -[采购订单 *]");
}

// ---- what the user sees ----

TEST_F(EditMode, ScreenshotOfARuleBeingEdited) {
  Show();
  OpenBill("88");
  Press("modify");
  w->txtSize[0].SetText("4");
  QCoreApplication::processEvents();
  const QString dir = QStringLiteral(PQ_SCREENSHOT_DIR);
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString file = dir + QStringLiteral("/frmSetup-editing.png");
  EXPECT_TRUE(w->dialog()->grab().save(file, "PNG")) << file.toStdString();
}

}  // namespace
