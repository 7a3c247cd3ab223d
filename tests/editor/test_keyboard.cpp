// The rule editor from the keyboard, through real key presses and clicks on the sample
// account: leaving an edit for another bill type asks first, the history list's arrow
// keys only select, the toolbar's keys, the Tab order, the access keys and Esc in the
// message boxes.
#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "editor/frmSeed.h"
#include "engine/ModGolbal.h"
#include "engine/ModuleState.h"
#include "platform/controls/MessageBox.h"
#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;
using pqcom::Variant;
using pqui::ListItem;
using pqui::Node;
using Texts = std::vector<std::string>;

namespace {

const std::string kTitle = "单据编号设置";
const std::string kLeaveQuestion = "host\t35\t提示\t单据编号设置已经修改，是否保存?";

class Keyboard : public EditorTest {
 protected:
  void TearDown() override {
    unsetenv("PQ_MSGBOX_ANSWER");
    unsetenv("PQ_MSGBOX_SHOW");
    Module().seedDialog.reset();
    EditorTest::TearDown();
  }

  frmSetupWindow& Show() {
    w = &ShowDialog();
    QApplication::setActiveWindow(w->dialog());
    for (Node* s = w->tvwSetup.Item("Root").Child(); s; s = s->Next()) s->SetExpanded(true);
    login->ClearCalls();
    return *w;
  }
  // A mouse click on the node's row, where the user clicks.
  void ClickNode(Node& node) {
    QTreeWidget* t = w->tvwSetup.treeWidget();
    t->scrollToItem(&node);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualItemRect(&node).center());
  }
  // The history tab listing the sales order's (17) counters: the sample's and these rows.
  QTreeWidget* ListSalesOrderCounters(const std::string& rows) {
    Open()->Execute(
        "INSERT INTO VoucherHistory (CardNumber, iRdFlagSeed, cContent, cContentRule, cSeed, cNumber) VALUES " + rows);
    Show();
    w->SSTab1.SetTab(2);
    for (Node* s = w->tvwNumber.Item("Root").Child(); s; s = s->Next()) s->SetExpanded(true);
    Node& salesOrder = w->tvwNumber.Item("T17");
    w->tvwNumber.SetSelectedItem(&salesOrder);
    w->tvwNumber.NodeClick(salesOrder);
    return w->lvwNumber.treeWidget();
  }
  // The purchase order (88) opened by a click and put into edit mode by its key.
  void EditPurchaseOrder() {
    ClickNode(w->tvwSetup.Item("T88"));
    login->ClearCalls();
    QTest::keyClick(w->tvwSetup.treeWidget(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(Editing());
  }

  Texts EnabledButtons() const {
    Texts on;
    for (const char* key : {"modify", "cancle", "preview", "save"})
      if (w->tblMain.Buttons(key).Enabled()) on.push_back(key);
    return on;
  }
  Texts EditTaskCalls() const {
    Texts calls;
    for (const std::string& c : login->Calls())
      if (c.rfind("TaskExec AS034M", 0) == 0) calls.push_back(c.substr(16));
    return calls;
  }
  std::string Stored(const std::string& column) const {
    return NullToStr(
        Open()->Query("SELECT " + column + " AS v FROM VoucherNumber WHERE CardNumber = '88'").Field("v"));
  }
  std::string Selected() const { return w->tvwSetup.SelectedItem() ? w->tvwSetup.SelectedItem()->Key() : ""; }
  std::string Title() const { return w->PqFrmCaptionMgr.Caption(); }
  Texts Messages() const { return editortest::MessageBoxLines(msgLog); }
  bool Editing() const { return w->comboxPrefix[0].Enabled(); }
  void Answer(int answer) { setenv("PQ_MSGBOX_ANSWER", std::to_string(answer).c_str(), 1); }

  frmSetupWindow* w = nullptr;
};

// ---- leaving an edit for another bill type ----

struct Leaving {
  const char* name;
  bool byKey;           // Down arrow in the tree, else a mouse click on the next bill type
  int answer;           // to the question (and to any message after it)
  const char* serial;   // the serial length typed: "0" makes the save refuse
  bool moves;           // the tree ends on the next bill type, which is opened
  const char* stored;   // Prefix1Len in the database afterwards
  Texts tasks;          // the edit task's claims and releases after opening 88
  Texts messages;
  bool refuseStore = false;  // the account refuses to store the rule
  friend void PrintTo(const Leaving& c, std::ostream* os) { *os << c.name; }
};

class LeavingAnEdit : public Keyboard, public ::testing::WithParamInterface<Leaving> {};

TEST_P(LeavingAnEdit, AsksAndDoesWhatTheAnswerSays) {
  const Leaving& c = GetParam();
  Show();
  EditPurchaseOrder();
  Node* next = static_cast<Node*>(w->tvwSetup.treeWidget()->itemBelow(&w->tvwSetup.Item("T88")));
  ASSERT_NE(next, nullptr);
  ASSERT_EQ(next->Children(), 0) << "the next row is a bill type";
  w->txtSize[0].SetText("4");
  w->txtSize[3].SetText(c.serial);
  if (c.refuseStore) editortest::RefuseRuleStores(*Open());

  Answer(c.answer);
  if (c.byKey)
    QTest::keyClick(w->tvwSetup.treeWidget(), Qt::Key_Down);
  else
    ClickNode(*next);

  EXPECT_EQ(Messages(), c.messages);
  EXPECT_EQ(Stored("Prefix1Len"), c.stored);
  EXPECT_EQ(EditTaskCalls(), c.tasks);
  if (c.moves) {
    EXPECT_EQ(Selected(), next->Key());
    EXPECT_EQ(Title(), kTitle + " -[" + next->Text() + "]");
    EXPECT_EQ(EnabledButtons(), (Texts{"modify", "preview"}));
    EXPECT_FALSE(Editing());
    // Nothing is edited any more: closing asks nothing.
    EXPECT_TRUE(dialog->Unload());
    EXPECT_EQ(Messages(), c.messages);
  } else {
    EXPECT_EQ(Selected(), "T88") << "the tree goes back to the edited bill type";
    EXPECT_EQ(Title(), kTitle + " -[采购订单 *]");
    EXPECT_EQ(EnabledButtons(), (Texts{"cancle", "preview", "save"}));
    EXPECT_TRUE(Editing());
    EXPECT_EQ(w->txtSize[0].Text(), "4") << "the edit is kept as it was";
    // A second move asks again, once.
    Answer(2);
    QTest::keyClick(w->tvwSetup.treeWidget(), Qt::Key_Down);
    EXPECT_EQ(Messages().size(), c.messages.size() + 1);
    EXPECT_EQ(Selected(), "T88");
  }
}

const Texts kClaimed = {"-1"};
INSTANTIATE_TEST_SUITE_P(
    Answers, LeavingAnEdit,
    ::testing::Values(
        Leaving{"DownWithCancelKeepsTheEdit", true, 2, "4", false, "3", {"-1"}, {kLeaveQuestion}},
        Leaving{"ClickWithCancelKeepsTheEdit", false, 2, "4", false, "3", {"-1"}, {kLeaveQuestion}},
        Leaving{"DownWithYesStoresAndMoves", true, 6, "4", true, "4", {"-1", "0", "0"}, {kLeaveQuestion}},
        Leaving{"DownWithNoDropsAndMoves", true, 7, "4", true, "3", {"-1", "0"}, {kLeaveQuestion}},
        Leaving{"ClickWithNoDropsAndMoves", false, 7, "4", true, "3", {"-1", "0"}, {kLeaveQuestion}},
        Leaving{"DownWithYesAndARefusedSaveKeepsTheEdit", true, 6, "0", false, "3", {"-1"},
                {kLeaveQuestion, "host\t16\t错误\t流水依据的长度不能为0\\n\\n请请核查后再试"}},
        Leaving{"DownWithYesAndAStoreTheAccountRefusesKeepsTheEdit", true, 6, "4", false, "3", {"-1"},
                {kLeaveQuestion, editortest::kRuleNotStored},
                true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Keyboard, TheEditedBillTypeReachedAgainGoesOnWithItsEdit) {
  Show();
  EditPurchaseOrder();
  w->txtSize[0].SetText("4");
  // Left: up to the subsystem, which turns the buttons off but keeps the edit; Down:
  // back to the first bill type under it.
  QTest::keyClick(w->tvwSetup.treeWidget(), Qt::Key_Left);
  ASSERT_EQ(w->tvwSetup.SelectedItem(), w->tvwSetup.Item("T88").Parent());
  EXPECT_TRUE(EnabledButtons().empty());
  ClickNode(w->tvwSetup.Item("T88"));
  EXPECT_TRUE(Messages().empty()) << "nothing to ask: the edit goes on";
  EXPECT_EQ(EnabledButtons(), (Texts{"cancle", "preview", "save"}));
  EXPECT_EQ(Title(), kTitle + " -[采购订单 *]");
  EXPECT_EQ(w->txtSize[0].Text(), "4");
  EXPECT_EQ(EditTaskCalls(), kClaimed);
}

// ---- the number-history list ----

TEST_F(Keyboard, ArrowKeysInTheHistoryListSelectAndEnterOpensTheSelectedRow) {
  QTreeWidget* list =
      ListSalesOrderCounters("('17', NULL, 'dDate', '年月', '202602', '8'), ('17', NULL, 'dDate', '年月', '202603', '1')");
  ASSERT_EQ(w->lvwNumber.ListItemCount(), 3);
  list->setCurrentItem(&w->lvwNumber.ListItems(1));

  // Any modal window that shows over the editor is told and closed, so that a fault cannot
  // hang the test.
  int modals = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != w->dialog()) {
      ++modals;
      modal->close();
    }
  });
  watch.start(0);
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown})
    QTest::keyClick(list, key);
  QApplication::processEvents();
  watch.stop();
  EXPECT_EQ(modals, 0) << "no key opened the serial-number dialog";
  EXPECT_EQ(w->lvwNumber.SelectedItem(), &w->lvwNumber.ListItems(3)) << "the keys moved the selection";

  for (bool keypad : {false, true}) {
    Texts shown;
    editortest::WhenSeedShows([&](frmSeedWindow& seed) { shown.push_back(seed.txtSeed.Text()); });
    if (keypad)
      QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    else
      QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(shown, Texts{w->lvwNumber.ListItems(3).SubItems(4)}) << "Enter opens the selected row's number";
  }
  EXPECT_TRUE(dialog->IsShown()) << "Enter reached the list, not the dialog's buttons";
}

// Enter held on a row opens its number once; the repeats neither confirm the number shown
// (it may be older than the counter's) nor open the row again.
TEST_F(Keyboard, AHeldEnterOnAHistoryRowOpensItOnceAndStoresNothing) {
  QTreeWidget* list = ListSalesOrderCounters("('17', NULL, 'dDate', '年月', '202602', '8')");
  ListItem& row = w->lvwNumber.ListItems(2);
  ASSERT_EQ(row.SubItems(3), "202602");
  list->setFocus();
  list->setCurrentItem(&row);
  // Requests have moved the counter on since the list was read.
  Open()->Execute("UPDATE VoucherHistory SET cNumber = '50' WHERE cSeed = '202602'");

  Texts shown;
  bool openAfterRepeats = false;
  editortest::WhenSeedShows([&](frmSeedWindow& seed) {
    shown.push_back(seed.txtSeed.Text());
    for (int i = 0; i < 3; ++i) QTest::simulateEvent(seed.txtSeed.widget(), true, Qt::Key_Return, Qt::NoModifier, QString(), true);
    openAfterRepeats = seed.dialog()->isVisible();
  });
  QTest::simulateEvent(list, true, Qt::Key_Return, Qt::NoModifier, QString(), false);
  // The repeats go on after the dialog has closed; a dialog they opened is told and closed.
  QTimer::singleShot(0, [&] {
    const std::shared_ptr<frmSeed> seed = Module().seedDialog;
    if (!seed || !seed->window() || !seed->window()->dialog()->isVisible()) return;
    shown.push_back(seed->window()->txtSeed.Text());
    seed->window()->Command2.button()->click();
  });
  QTest::simulateEvent(list, true, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QApplication::processEvents();

  EXPECT_EQ(shown, Texts{"8"}) << "opened once";
  EXPECT_TRUE(openAfterRepeats) << "the repeats did not press OK";
  EXPECT_EQ(NullToStr(Open()->Query("SELECT cNumber AS v FROM VoucherHistory WHERE cSeed = '202602'").Field("v")), "50");
  EXPECT_EQ(row.SubItems(4), "8");
}

// Enter pressed twice, to open a row and again, confirms its number as shown: nothing was
// corrected and nothing is written. The list read the number before requests moved the
// counter on; written back, it took the counter back to numbers already issued.
TEST_F(Keyboard, EnterTwiceOnAHistoryRowWritesNothingBack) {
  QTreeWidget* list = ListSalesOrderCounters("('17', NULL, 'dDate', '年月', '202602', '8')");
  ListItem& row = w->lvwNumber.ListItems(2);
  ASSERT_EQ(row.SubItems(3), "202602");
  list->setFocus();
  list->setCurrentItem(&row);
  Open()->Execute("UPDATE VoucherHistory SET cNumber = '50' WHERE cSeed = '202602'");

  bool confirmed = false;
  editortest::WhenSeedShows([&](frmSeedWindow& seed) {
    QTest::keyClick(seed.txtSeed.widget(), Qt::Key_Return);
    confirmed = !seed.dialog()->isVisible() && Module().seedDialog->bOK;
  });
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_TRUE(confirmed) << "the second Enter pressed OK";
  auto stored = [&] {
    return NullToStr(Open()->Query("SELECT cNumber AS v FROM VoucherHistory WHERE cSeed = '202602'").Field("v"));
  };
  EXPECT_EQ(stored(), "50");
  EXPECT_EQ(row.SubItems(4), "8");

  // The number shown, typed over itself, is a correction the administrator means.
  editortest::WhenSeedShows([&](frmSeedWindow& seed) {
    QTest::keyClicks(seed.txtSeed.widget(), "8");
    QTest::keyClick(seed.txtSeed.widget(), Qt::Key_Return);
  });
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(stored(), "8");
}

// A code saved with the save button's key leaves the focus on the list, where the next row
// is an arrow key away, not on the help button the focus fell to when the button turned
// off.
TEST_F(Keyboard, AContraposeCodeSavedFromItsButtonLeavesTheFocusOnTheList) {
  Show();
  w->SSTab1.SetTab(1);
  Node& customer = w->tvwPrefix.Item("Tcustomer,cCusCode");
  w->tvwPrefix.SetSelectedItem(&customer);
  w->tvwPrefix.NodeClick(customer);
  ASSERT_GE(w->lvwBP.ListItemCount(), 3);
  QTreeWidget* list = w->lvwBP.treeWidget();
  list->setFocus();
  list->setCurrentItem(&w->lvwBP.ListItems(1));
  QTest::keyClick(list, Qt::Key_Down);
  ListItem& row = w->lvwBP.ListItems(2);
  ASSERT_EQ(w->txtPreCode.Text(), row.SubItems(1));
  const std::string code(static_cast<std::size_t>(StrToLng(w->txtLen.Text())), 'Z');
  w->txtCode.lineEdit()->setFocus();
  w->txtCode.lineEdit()->selectAll();
  QTest::keyClicks(w->txtCode.lineEdit(), code.c_str());
  ASSERT_TRUE(w->cmdSave.Enabled());
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
    SCOPED_TRACE(key == Qt::Key_Space ? "space" : "enter");
    if (key == Qt::Key_Return) QTest::keyClicks(w->txtCode.lineEdit(), "\b" "Y");
    w->cmdSave.widget()->setFocus();
    QTest::keyClick(w->cmdSave.widget(), key);
    EXPECT_FALSE(w->cmdSave.Enabled()) << "saved";
    EXPECT_EQ(w->dialog()->focusWidget(), list);
  }
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(w->txtPreCode.Text(), w->lvwBP.ListItems(3).SubItems(1)) << "the next row is in the boxes";
}

// ---- the toolbar's keys ----

struct ToolKey {
  const char* name;
  QKeyCombination key;
  int tab;            // the tab shown when the key is pressed
  bool editFirst;     // the purchase order is in edit mode when the key is pressed
  const char* focus;  // "tree" or "length" (the first length box)
  bool editingAfter;
  const char* storedAfter;  // Prefix1Len
  const char* lengthAfter;  // the first length box
  bool held = false;        // the press is an auto-repeat of a key held down
  int answer = 0;           // to a question the key asks (0: none set)
  friend void PrintTo(const ToolKey& c, std::ostream* os) { *os << c.name; }
};

class ToolbarKeys : public Keyboard, public ::testing::WithParamInterface<ToolKey> {};

TEST_P(ToolbarKeys, ActWhereverTheFocusIsWhileTheButtonIsEnabled) {
  const ToolKey& c = GetParam();
  Show();
  ClickNode(w->tvwSetup.Item("T88"));
  if (c.editFirst) {
    w->tblMain.Buttons("modify").action()->trigger();
    w->txtSize[0].SetText("4");
  }
  w->txtPreview.SetText("");
  w->SSTab1.SetTab(static_cast<std::int16_t>(c.tab));
  QWidget* target = std::string(c.focus) == "tree" ? w->tvwSetup.widget() : w->txtSize[0].widget();
  if (c.tab == 2) target = w->lvwNumber.widget();
  target->setFocus();
  if (c.answer) Answer(c.answer);
  if (c.held)
    QTest::simulateEvent(target, true, c.key.key(), c.key.keyboardModifiers(), QString(), true);
  else
    QTest::keyClick(target, c.key.key(), c.key.keyboardModifiers());
  EXPECT_EQ(Editing(), c.editingAfter);
  EXPECT_EQ(Stored("Prefix1Len"), c.storedAfter);
  EXPECT_EQ(w->txtSize[0].Text(), c.lengthAfter);
  EXPECT_TRUE(dialog->IsShown());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ToolbarKeys,
    ::testing::Values(ToolKey{"CtrlEModifies", Qt::CTRL | Qt::Key_E, 0, false, "tree", true, "3", "3"},
                      ToolKey{"CtrlSSavesFromALengthBox", Qt::CTRL | Qt::Key_S, 0, true, "length", false, "4", "4"},
                      ToolKey{"EscCancelsFromALengthBox", QKeyCombination(Qt::Key_Escape), 0, true, "length", false,
                              "3", "3", false, pqui::kAnswerNo},
                      ToolKey{"CtrlSInBrowseModeStoresNothing", Qt::CTRL | Qt::Key_S, 0, false, "tree", false, "3",
                              "3"},
                      ToolKey{"CtrlEOnAnotherTabDoesNothing", Qt::CTRL | Qt::Key_E, 2, false, "tree", false, "3",
                              "3"},
                      // Held down, a key clicks once: its repeats (Esc held on after it closed a
                      // drop-down) click nothing more.
                      ToolKey{"HeldEscKeepsTheEdit", QKeyCombination(Qt::Key_Escape), 0, true, "length", true, "3", "4",
                              true},
                      ToolKey{"HeldCtrlSStoresNothingMore", Qt::CTRL | Qt::Key_S, 0, true, "length", true, "3", "4",
                              true},
                      ToolKey{"HeldCtrlEModifiesNothingMore", Qt::CTRL | Qt::Key_E, 0, false, "tree", false, "3", "3",
                              true}),
    [](const auto& p) { return std::string(p.param.name); });

// A save or a cancel turns the rule pane read-only under the focus: the keyboard goes on
// from the bill types (the next bill type is an arrow key away), not from the help button
// the focus would fall to.
TEST_F(Keyboard, AfterASaveOrACancelFromTheRulePaneTheFocusIsOnTheBillTypes) {
  Show();
  ClickNode(w->tvwSetup.Item("T88"));
  for (QKeyCombination key : {QKeyCombination(Qt::CTRL | Qt::Key_S), QKeyCombination(Qt::Key_Escape)}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    QTest::keyClick(w->tvwSetup.widget(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(Editing());
    w->txtSize[3].widget()->setFocus();
    QTest::keyClick(w->txtSize[3].widget(), key.key(), key.keyboardModifiers());
    EXPECT_FALSE(Editing());
    EXPECT_EQ(w->dialog()->focusWidget(), w->tvwSetup.widget());
    EXPECT_EQ(Selected(), "T88");
  }
  // From elsewhere the focus stays where it is.
  QTest::keyClick(w->tvwSetup.widget(), Qt::Key_E, Qt::ControlModifier);
  w->cmdHelp.widget()->setFocus();
  QTest::keyClick(w->cmdHelp.widget(), Qt::Key_Escape);
  EXPECT_EQ(w->dialog()->focusWidget(), w->cmdHelp.widget());

  // A cancel that puts a stored fully manual rule back locks the pane before it turns
  // read-only: the focus still goes to the bill types.
  Open()->Execute("UPDATE VoucherNumber SET bAllowHandWork = 1, bRepeatReDo = 0 WHERE CardNumber = '88'");
  ClickNode(w->tvwSetup.Item("T88"));
  QTest::keyClick(w->tvwSetup.widget(), Qt::Key_E, Qt::ControlModifier);
  w->chkAllowHand.widget()->setFocus();
  QTest::keyClick(w->chkAllowHand.widget(), Qt::Key_Space);
  ASSERT_EQ(w->chkAllowHand.Value(), 0);
  w->txtSize[3].widget()->setFocus();
  Answer(pqui::kAnswerNo);  // the edit changed something: Esc asks, No drops it
  QTest::keyClick(w->txtSize[3].widget(), Qt::Key_Escape);
  EXPECT_EQ(w->chkAllowHand.Value(), 1);
  EXPECT_EQ(w->dialog()->focusWidget(), w->tvwSetup.widget());
}

// Checking fully manual numbering locks the rule but for the two option boxes; the box the
// user checked keeps the focus, so the next space bar clears it again instead of pressing
// the help button the focus fell to.
TEST_F(Keyboard, TheFullyManualBoxKeepsTheFocusThroughTheLock) {
  Show();
  EditPurchaseOrder();
  QWidget* box = w->chkAllowHand.widget();
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  ASSERT_EQ(w->chkAllowHand.Value(), 1);
  EXPECT_FALSE(w->txtStart.Enabled()) << "the rule is locked";
  EXPECT_EQ(w->dialog()->focusWidget(), box);
  QTest::keyClick(w->dialog()->focusWidget(), Qt::Key_Space);
  EXPECT_EQ(w->chkAllowHand.Value(), 0);
  EXPECT_TRUE(w->txtStart.Enabled());
  EXPECT_EQ(w->dialog()->focusWidget(), box);
}

// Esc leaves an edit that changed nothing at once; an edit that changed something it does
// not drop unasked, and asks as a move to another bill type does. A click on the discard
// button drops the edit at once.
struct EscEdit {
  const char* name;
  const char* typed;  // into the first length box (stored: 3), nullptr for nothing
  bool byClick;       // the discard button clicked instead of Esc
  int answer;
  bool asked;
  bool editingAfter;
  const char* stored;  // Prefix1Len afterwards
  const char* length;  // the first length box afterwards
  friend void PrintTo(const EscEdit& c, std::ostream* os) { *os << c.name; }
};

class EscInAnEdit : public Keyboard, public ::testing::WithParamInterface<EscEdit> {};

TEST_P(EscInAnEdit, AsksOnlyWhenSomethingChanged) {
  const EscEdit& c = GetParam();
  Show();
  EditPurchaseOrder();
  QLineEdit* box = w->txtSize[0].lineEdit();
  box->setFocus();
  if (c.typed) {
    box->selectAll();
    QTest::keyClicks(box, c.typed);
  }
  if (c.answer) Answer(c.answer);
  if (c.byClick)
    w->tblMain.Buttons("cancle").action()->trigger();
  else
    QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(Messages(), c.asked ? Texts{kLeaveQuestion} : Texts{});
  EXPECT_EQ(Editing(), c.editingAfter);
  EXPECT_EQ(Stored("Prefix1Len"), c.stored);
  EXPECT_EQ(w->txtSize[0].Text(), c.length);
  EXPECT_EQ(Selected(), "T88");
  EXPECT_EQ(EditTaskCalls(), c.editingAfter ? kClaimed : (Texts{"-1", "0"}))
      << "the edit task is held while the edit goes on";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EscInAnEdit,
    ::testing::Values(EscEdit{"NothingChangedLeavesAtOnce", nullptr, false, 0, false, false, "3", "3"},
                      EscEdit{"ChangedBackLeavesAtOnce", "3", false, 0, false, false, "3", "3"},
                      EscEdit{"ChangedAndNoDrops", "4", false, pqui::kAnswerNo, true, false, "3", "3"},
                      EscEdit{"ChangedAndYesStores", "4", false, pqui::kAnswerYes, true, false, "4", "4"},
                      EscEdit{"ChangedAndCancelKeepsTheEdit", "4", false, pqui::kAnswerCancel, true, true, "3", "4"},
                      EscEdit{"AClickOnDiscardDropsUnasked", "4", true, 0, false, false, "3", "3"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Keyboard, F5RedrawsThePreviewAndEachTooltipNamesItsKey) {
  Show();
  ClickNode(w->tvwSetup.Item("T88"));
  w->txtPreview.SetText("");
  QTest::keyClick(w->tvwSetup.widget(), Qt::Key_F5);
  EXPECT_EQ(w->txtPreview.Text(), "*******0001");
  Texts tips;
  for (const char* key : {"modify", "cancle", "preview", "save"}) tips.push_back(w->tblMain.Buttons(key).ToolTipText());
  EXPECT_EQ(tips, (Texts{"修改 (Ctrl+E)", "放弃 (Esc)", "预览 (F5)", "保存 (Ctrl+S)"}));
}

// ---- Tab order and access keys ----

// An access key held down acts once, as the space bar held on a focused button does: its
// repeats flipped a check box back and forth (fully manual numbering on, off, on ..., each
// flip emptying the prefix slots) and pressed a button again and again.
TEST_F(Keyboard, AHeldAccessKeyActsOnce) {
  Show();
  EditPurchaseOrder();
  ASSERT_EQ(w->chkRepeatRedo.Value(), 1);
  QWidget* focus = w->txtStart.widget();
  focus->setFocus();
  struct Held {
    Qt::Key key;
    QAbstractButton* button;
  };
  for (const Held& h : {Held{Qt::Key_A, w->chkAllowHand.checkBox()}, Held{Qt::Key_T, w->chkRepeatRedo.checkBox()},
                        Held{Qt::Key_H, w->cmdHelp.button()}}) {
    SCOPED_TRACE(h.button->text().toStdString());
    int clicks = 0;
    const QMetaObject::Connection counting = QObject::connect(h.button, &QAbstractButton::clicked, [&] { ++clicks; });
    QWidget* at = QApplication::focusWidget();
    QTest::simulateEvent(at, true, h.key, Qt::AltModifier, QString(), false);
    // The access key's click follows its press as the button is drawn pressed a moment.
    QTRY_COMPARE(clicks, 1);
    for (int i = 0; i < 3; ++i) {
      QTest::simulateEvent(QApplication::focusWidget(), true, h.key, Qt::AltModifier, QString(), true);
      EXPECT_FALSE(h.button->isDown()) << "a repeat pressed the button again";
    }
    QTest::simulateEvent(QApplication::focusWidget(), false, h.key, Qt::AltModifier, QString(), false);
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    QObject::disconnect(counting);
  }
  EXPECT_EQ(w->chkAllowHand.Value(), 0) << "fully manual numbering on once, then off once by the re-fetch";
  EXPECT_EQ(w->chkRepeatRedo.Value(), 1);
  // Pressed anew, the key acts again.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
  QTRY_COMPARE(w->chkAllowHand.Value(), 1);
}

TEST_F(Keyboard, TabFollowsTheLayoutOnEachTabAndPassesOverWhatOnlyShows) {
  Show();
  EditPurchaseOrder();
  using pqui::Control;
  auto names = [&](const std::vector<QWidget*>& ws) {
    Texts out;
    for (QWidget* x : ws) {
      std::string name = x->metaObject()->className();
      for (Control* c : w->Controls())
        if (c->widget() == x) name += ":" + c->TypeName() + (c->IsArrayElement() ? std::to_string(c->Index()) : "");
      out.push_back(name);
    }
    return out;
  };
  for (std::int16_t tab = 0; tab < 3; ++tab) {
    SCOPED_TRACE(tab);
    w->SSTab1.SetTab(tab);
    // Each tab's controls in the order laid out; those hidden or disabled are passed over.
    std::vector<Control*> laidOut;
    if (tab == 0) {
      laidOut.push_back(&w->tvwSetup);
      for (std::int16_t k = 0; k < 3; ++k)
        for (Control* c : std::initializer_list<Control*>{&w->comboxPrefix[k], &w->txtSize[k], &w->comboxPrefixRule[k],
                                                          &w->txtRule[k]})
          laidOut.push_back(c);
      laidOut.insert(laidOut.end(), {&w->ComboxSerialNumber, &w->txtSize[3], &w->comboxSerialNumberRule, &w->txtRule[3],
                                     &w->txtStart, &w->chkAllowHand, &w->chkRepeatRedo, &w->chkRdflag});
    } else if (tab == 1) {
      laidOut = {&w->tvwPrefix, &w->lvwBP, &w->txtCode, &w->cmdReset, &w->cmdSave};
    } else {
      laidOut = {&w->tvwNumber, &w->lvwNumber};
    }
    laidOut.insert(laidOut.end(), {&w->cmdHelp, &w->cmdOK});
    std::vector<QWidget*> expected;
    for (Control* c : laidOut)
      if (c->widget()->isVisible() && c->widget()->isEnabled()) expected.push_back(c->widget());
    expected.push_back(w->SSTab1.tabWidget()->tabBar());

    QWidget* start = expected.front();
    start->setFocus();
    std::vector<QWidget*> reached = {start};
    for (QWidget* f = start; reached.size() < 40;) {
      QTest::keyClick(f, Qt::Key_Tab);
      f = QApplication::focusWidget();
      if (!f || f == start) break;
      reached.push_back(f);
    }
    EXPECT_EQ(names(reached), names(expected));
    if (tab == 0) {
      EXPECT_GE(expected.size(), 14u) << "the edit made the rule pane reachable";
    }
  }
}

// The access keys (the letter after "&") of the texts shown at once are unique.
TEST_F(Keyboard, AccessKeysAreUniqueOnEachTabAndInTheSerialNumberDialog) {
  Show();
  auto keyOf = [](pqui::Control* c) -> char {
    std::string text;
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget())) text = b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(c->widget())) text = g->title().toStdString();
    if (auto* l = dynamic_cast<pqui::PqLabel*>(c)) text = l->Caption();
    const auto amp = text.find('&');
    if (amp == std::string::npos || amp + 1 >= text.size() || text[amp + 1] == '&') return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[amp + 1])));
  };
  auto pageOf = [&](QWidget* x) {
    for (std::int16_t t = 0; t < 3; ++t)
      if (w->SSTab1.Page(t)->isAncestorOf(x)) return static_cast<int>(t);
    return -1;
  };
  for (int tab = 0; tab < 3; ++tab) {
    std::map<char, int> uses;
    for (pqui::Control* c : w->Controls()) {
      const int page = pageOf(c->widget());
      if ((page == -1 || page == tab) && keyOf(c)) ++uses[keyOf(c)];
    }
    for (const auto& [key, n] : uses) EXPECT_EQ(n, 1) << "tab " << tab << ": &" << key;
    if (tab == 0) {
      EXPECT_GE(uses.size(), 7u) << "exit, help, two frames, two options and the preview's label";
    }
  }
  frmSeed seed;
  std::map<char, int> uses;
  for (pqui::Control* c : seed.Loaded().Controls())
    if (keyOf(c)) ++uses[keyOf(c)];
  EXPECT_EQ(uses, (std::map<char, int>{{'C', 1}, {'O', 1}}));
  seed.Unload();
}

// ---- message boxes ----

// What the user does once a message box shows modally.
void WhenMessageBoxShows(std::function<void(QMessageBox&)> script) {
  QTimer::singleShot(0, [script] {
    for (QWidget* x : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(x); box && box->isVisible()) return script(*box);
    }
    ADD_FAILURE() << "no message box shows";
  });
}

struct EscCase {
  const char* name;
  std::int32_t buttons;
  bool answers;        // Esc and the close box answer the box
  std::int32_t answer;  // Esc's answer; else the one the test then clicks, Yes
  friend void PrintTo(const EscCase& c, std::ostream* os) { *os << c.name; }
};

class EscInAMessageBox : public Keyboard, public ::testing::WithParamInterface<EscCase> {};

TEST_P(EscInAMessageBox, AnswersAsTheSystemBoxDoes) {
  const EscCase& c = GetParam();
  setenv("PQ_MSGBOX_SHOW", "1", 1);
  bool openAfterEsc = false, openAfterClose = false;
  WhenMessageBoxShows([&](QMessageBox& box) {
    QTest::keyClick(&box, Qt::Key_Escape);
    openAfterEsc = box.isVisible();
    if (box.isVisible()) box.close();
    openAfterClose = box.isVisible();
    if (box.isVisible()) box.button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(pqui::SystemMessageBox("?", c.buttons, "title"), c.answer);
  EXPECT_EQ(openAfterEsc, !c.answers);
  EXPECT_EQ(openAfterClose, !c.answers);
}

INSTANTIATE_TEST_SUITE_P(Boxes, EscInAMessageBox,
                         ::testing::Values(EscCase{"OkAlone", 64, true, pqui::kAnswerOK},
                                           EscCase{"YesNoCancel", 35, true, pqui::kAnswerCancel},
                                           EscCase{"YesNo", 36, false, pqui::kAnswerYes},
                                           EscCase{"YesNoInformation", 68, false, pqui::kAnswerYes}),
                         [](const auto& p) { return std::string(p.param.name); });

// A button pressed by Enter may ask a question; the repeats of the Enter still held answer
// nothing: neither the generation of a kind's codes anew nor the close during an edit
// goes on unconfirmed.
struct HeldEnter {
  const char* name;
  const char* button;  // "reset" (a kind's codes anew) or "exit" (during an edit)
  friend void PrintTo(const HeldEnter& c, std::ostream* os) { *os << c.name; }
};

class HeldEnterOnAButton : public Keyboard, public ::testing::WithParamInterface<HeldEnter> {};

TEST_P(HeldEnterOnAButton, AsksOnceAndTheRepeatsAnswerNothing) {
  const bool reset = std::string(GetParam().button) == "reset";
  Show();
  pqui::PqCommandButton* button = &w->cmdOK;
  if (reset) {
    w->SSTab1.SetTab(1);
    Node& customer = w->tvwPrefix.Item("Tcustomer,cCusCode");
    w->tvwPrefix.SetSelectedItem(&customer);
    w->tvwPrefix.NodeClick(customer);
    Open()->Execute("UPDATE VoucherContrapose SET cCode = 'ZZZ' WHERE cContent = 'customer'");
    button = &w->cmdReset;
  } else {
    EditPurchaseOrder();
    w->txtSize[0].SetText("4");
  }
  auto customCodes = [&] {
    return NullToLng(Open()->Query("SELECT COUNT(*) AS n FROM VoucherContrapose WHERE cCode = 'ZZZ'").Field("n"));
  };
  const std::int32_t custom = customCodes();
  if (reset) {
    ASSERT_GT(custom, 0);
  }
  setenv("PQ_MSGBOX_SHOW", "1", 1);
  bool asked = false, openAfterRepeats = false;
  WhenMessageBoxShows([&](QMessageBox& box) {
    asked = true;
    // On Yes, the button that has the focus as the box opens, and on the box itself.
    for (QWidget* x : std::initializer_list<QWidget*>{box.button(QMessageBox::Yes), &box})
      QTest::simulateEvent(x, true, Qt::Key_Return, Qt::NoModifier, QString(), true);
    openAfterRepeats = box.isVisible();
    if (box.isVisible()) box.button(QMessageBox::No)->click();
  });
  button->widget()->setFocus();
  QTest::keyClick(button->widget(), Qt::Key_Return);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(openAfterRepeats);
  EXPECT_EQ(customCodes(), custom) << "no code generated anew";
  EXPECT_EQ(Stored("Prefix1Len"), "3") << "no rule stored";
}

INSTANTIATE_TEST_SUITE_P(Buttons, HeldEnterOnAButton,
                         ::testing::Values(HeldEnter{"ResetOfAKindsCodes", "reset"},
                                           HeldEnter{"ExitDuringAnEdit", "exit"}),
                         [](const auto& p) { return std::string(p.param.name); });

// The question of a close during an edit asks Yes or No: Esc, pressed to back out of the
// close, is no No that would drop the edit with the dialog.
TEST_F(Keyboard, EscOnTheQuestionOfACloseDuringAnEditDropsNothing) {
  Show();
  EditPurchaseOrder();
  w->txtSize[0].SetText("4");
  setenv("PQ_MSGBOX_SHOW", "1", 1);
  bool asked = false, openAfterEsc = false, shownAfterEsc = false, editingAfterEsc = false;
  WhenMessageBoxShows([&](QMessageBox& box) {
    asked = box.text().toStdString() == "单据编号设置已经修改，是否保存?";
    QTest::keyClick(&box, Qt::Key_Escape);
    openAfterEsc = box.isVisible();
    shownAfterEsc = dialog->IsShown();
    editingAfterEsc = Editing();
    if (box.isVisible()) box.button(QMessageBox::Yes)->click();
  });
  // Exit's button, pressed with the space bar.
  w->cmdOK.widget()->setFocus();
  QTest::keyClick(w->cmdOK.widget(), Qt::Key_Space);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(openAfterEsc) << "Esc answers nothing";
  EXPECT_TRUE(shownAfterEsc);
  EXPECT_TRUE(editingAfterEsc);
  // Answered Yes afterwards: stored and closed.
  EXPECT_EQ(Stored("Prefix1Len"), "4");
  EXPECT_FALSE(dialog->IsShown());
}

}  // namespace
