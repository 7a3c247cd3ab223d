// The number-history tab on the sample account: listing counters and correcting a
// counter's number through the serial-number dialog.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>

#include "editor/frmSeed.h"
#include "editor/frmSeedWindow.h"
#include "engine/ModuleState.h"
#include "engine/SerialCounter.h"
#include "platform/controls/Screen.h"
#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;
using editortest::WhenSeedShows;
using pqui::ListItem;
using pqui::Node;
using Texts = std::vector<std::string>;

namespace {

// A row of lvwNumber as "flag|basis|rule|basis value|number".
Texts Rows(const pqui::PqListView& list) {
  // List items and sub-items are numbered from 1; sub-items 1 to 4 are the basis, rule, basis
  // value and number columns.
  Texts rows;
  for (std::int32_t i = 1; i <= list.ListItemCount(); ++i) {
    const ListItem& item = list.ListItems(i);
    rows.push_back(item.Text() + "|" + item.SubItems(1) + "|" + item.SubItems(2) + "|" + item.SubItems(3) + "|" +
                   item.SubItems(4));
  }
  return rows;
}

// Selects the node first and then emits itemClicked, so the window's handler runs as it would on a
// mouse click, with the node already selected.
void ClickNode(pqui::PqTreeView& tree, Node& node) {
  tree.SetSelectedItem(&node);
  emit tree.treeWidget()->itemClicked(&node, 0);
}

// Makes the row current first and then emits the click, as for a tree node.
void ClickRow(pqui::PqListView& list, ListItem& item) {
  list.treeWidget()->setCurrentItem(&item);
  emit list.treeWidget()->itemClicked(&item, 0);
}

Node& ChildByText(Node& parent, const std::string& text) {
  // Walks the direct children through Child and Next, and throws so that a missing node fails the
  // test instead of yielding a null.
  for (Node* c = parent.Child(); c; c = c->Next()) {
    if (c->Text() == text) return *c;
  }
  throw std::runtime_error("no node " + text);
}

std::string StoredNumber(pqdb::Connection& db, const std::string& autoId) {
  pqdb::Recordset rs = db.Query("SELECT cNumber FROM VoucherHistory WHERE AutoId = ?",
                                {pqcom::Variant(static_cast<std::int32_t>(std::stol(autoId)))});
  return rs.IsEOF() ? "<none>" : rs.Field("cNumber").ToText();
}

class NumberHistory : public EditorTest {
 protected:
  void TearDown() override {
    // The seed dialog lives in module state, so it is released here before the base teardown. The
    // message-box answer variable is cleared for later tests.
    Module().seedDialog.reset();
    unsetenv("PQ_MSGBOX_ANSWER");
    EditorTest::TearDown();
  }

  // The bill type's node in tvwNumber, its subsystem opened first.
  Node& BillType(frmSetupWindow& w, const std::string& application, const std::string& cardNumber) {
    // The subsystem is expanded first so that its bill-type nodes exist, and Item("T" +
    // cardNumber) can find them, for example "T88".
    ChildByText(w.tvwNumber.Item("Root"), application).SetExpanded(true);
    return w.tvwNumber.Item("T" + cardNumber);
  }

  // The purchase order's single counter (41), listed and its row clicked.
  ListItem& PurchaseOrderCounter(frmSetupWindow& w) {
    ClickNode(w.tvwNumber, BillType(w, "采购管理", "88"));
    // The sample account gives bill type 88 one counter with no flag, no basis and the number 41.
    EXPECT_EQ(Rows(w.lvwNumber), Texts{"无||||41"});
    return w.lvwNumber.ListItems(1);
  }
};

// ---- listing ----

TEST_F(NumberHistory, TheRootAndASubsystemListTheReceiveSendCountersWithoutBasis) {
  // The first and third rows have no bill type; the second has a basis, so the root does not list
  // it.
  Open()->Execute(
      "INSERT INTO VoucherHistory (CardNumber, iRdFlagSeed, cContent, cContentRule, cSeed, cNumber) VALUES"
      " (NULL, 2, NULL, NULL, NULL, '5'), ('32', 2, 'dDate', '年', '2026', '7'), (NULL, 0, NULL, NULL, NULL, '9')");
  frmSetupWindow& w = ShowDialog();
  for (Node* node : {&w.tvwNumber.Item("Root"), &ChildByText(w.tvwNumber.Item("Root"), "销售管理")}) {
    SCOPED_TRACE(node->Text());
    // The caption is set to something else first, so the check proves the click itself sets the
    // caption.
    w.PqFrmCaptionMgr.SetCaption("other");
    ClickNode(w.tvwNumber, *node);
    EXPECT_EQ(w.PqFrmCaptionMgr.Caption(), "单据编号设置");
    // Only the two counters without a bill type and flagged 1 or 2 are listed, with 12 coming from
    // the sample. The flag-0 counter holding 9 is not listed.
    EXPECT_EQ(Rows(w.lvwNumber), (Texts{"收||||12", "发||||5"}));
  }
  EXPECT_EQ(pqui::MousePointer(), pqui::vbDefault);
}

TEST_F(NumberHistory, ABillTypeListsItsOwnCountersByBasisRuleValueAndNumber) {
  // The '01' row belongs to another bill type and must not appear in bill type 17's list.
  Open()->Execute(
      "INSERT INTO VoucherHistory (CardNumber, iRdFlagSeed, cContent, cContentRule, cSeed, cNumber) VALUES"
      " ('17', NULL, 'dDate', '年月', '202602', '1'), ('17', NULL, 'dDate', '年月', '202512', '9'),"
      " ('17', NULL, NULL, NULL, NULL, '4'), ('01', NULL, NULL, NULL, NULL, '6')");
  frmSetupWindow& w = ShowDialog();
  ClickNode(w.tvwNumber, BillType(w, "销售管理", "17"));

  EXPECT_EQ(w.PqFrmCaptionMgr.Caption(), "单据编号设置 -[销售订单]");
  // The counter without a basis comes first, then the dated counters by basis value, with 202601
  // (3) coming from the sample.
  EXPECT_EQ(Rows(w.lvwNumber), (Texts{"无||||4", "无|dDate|年月|202512|9", "无|dDate|年月|202601|3",
                                      "无|dDate|年月|202602|1"}));
  // Each row carries its counter's identity.
  pqdb::Recordset rs = Open()->Query("SELECT AutoId FROM VoucherHistory WHERE CardNumber = '17' AND cSeed = '202601'");
  // The third row's Tag holds its AutoId, which the correction later uses to find the counter.
  EXPECT_EQ(w.lvwNumber.ListItems(3).Tag(), rs.Field("AutoId").ToText());
  EXPECT_EQ(pqui::MousePointer(), pqui::vbDefault);
}

TEST_F(NumberHistory, TheFlagColumnNamesReceiveAndSendAndNoneForAnythingElse) {
  // Flags 1, 2, 3 and 0 on bill type 88, to see which of them are named.
  Open()->Execute(
      "INSERT INTO VoucherHistory (CardNumber, iRdFlagSeed, cContent, cContentRule, cSeed, cNumber) VALUES"
      " ('88', 1, 'cX', NULL, 'a', '1'), ('88', 2, 'cX', NULL, 'b', '2'), ('88', 3, 'cX', NULL, 'c', '3'),"
      " ('88', 0, 'cX', NULL, 'd', '4')");
  frmSetupWindow& w = ShowDialog();
  ClickNode(w.tvwNumber, BillType(w, "采购管理", "88"));
  Texts flags;
  for (std::int32_t i = 1; i <= w.lvwNumber.ListItemCount(); ++i) flags.push_back(w.lvwNumber.ListItems(i).Text());
  // The first row is the sample's counter, whose flag is empty.
  EXPECT_EQ(flags, (Texts{"无", "收", "发", "无", "无"}));
}

TEST_F(NumberHistory, ASubsystemLeftWithoutBillTypesListsNothing) {
  frmSetupWindow& w = ShowDialog();
  // The bill types are deleted after the tree is built, so the subsystem node still exists while
  // the query now finds nothing.
  Open()->Execute("DELETE FROM VoucherNumber WHERE AppName = '生产订单'");
  Node& production = ChildByText(w.tvwNumber.Item("Root"), "生产订单");
  production.SetExpanded(true);
  ASSERT_EQ(production.Children(), 0);
  ClickNode(w.tvwNumber, w.tvwNumber.Item("Root"));
  // The list is filled first, so an empty list afterwards shows that the click cleared it.
  ASSERT_GT(w.lvwNumber.ListItemCount(), 0);

  ClickNode(w.tvwNumber, production);
  EXPECT_EQ(w.PqFrmCaptionMgr.Caption(), "单据编号设置 -[生产订单]");
  EXPECT_EQ(w.lvwNumber.ListItemCount(), 0);
}

TEST_F(NumberHistory, AListingThatFailsShowsNoMessageAndSetsThePointerBack) {
  frmSetupWindow& w = ShowDialog();
  Node& purchaseOrder = BillType(w, "采购管理", "88");
  // Dropping the table makes the listing query fail.
  Open()->Execute("DROP TABLE VoucherHistory");
  ClickNode(w.tvwNumber, purchaseOrder);
  EXPECT_EQ(w.lvwNumber.ListItemCount(), 0);
  EXPECT_EQ(pqui::MousePointer(), pqui::vbDefault);
  // The failure leaves the list empty and the pointer at default, and shows no message box.
  EXPECT_TRUE(editortest::MessageBoxLines(msgLog).empty());
}

TEST_F(NumberHistory, HeaderClicksReverseTheOrderAndMarkTheClickedHeader) {
  // Adds a second receive/send counter so that reversing the order changes the first row.
  Open()->Execute(
      "INSERT INTO VoucherHistory (CardNumber, iRdFlagSeed, cNumber) VALUES (NULL, 2, '5')");
  frmSetupWindow& w = ShowDialog();
  ClickNode(w.tvwNumber, w.tvwNumber.Item("Root"));
  auto icons = [&] {
    std::vector<int> all;
    for (std::int32_t i = 1; i <= w.lvwNumber.ColumnHeaderCount(); ++i) all.push_back(w.lvwNumber.ColumnHeaders(i).Icon());
    return all;
  };
  QHeaderView* header = w.lvwNumber.treeWidget()->header();

  // The first click on a header sorts that column descending and gives it icon 2.
  emit header->sectionClicked(0);
  EXPECT_EQ(w.lvwNumber.SortOrder(), pqui::lvwDescending);
  EXPECT_TRUE(w.lvwNumber.Sorted());
  EXPECT_EQ(icons(), (std::vector<int>{2, 0, 0, 0, 0}));
  const std::string firstDescending = w.lvwNumber.ListItems(1).Text();

  // A second click on the same header turns the order ascending and gives icon 1.
  emit header->sectionClicked(0);
  EXPECT_EQ(w.lvwNumber.SortOrder(), pqui::lvwAscending);
  EXPECT_EQ(icons(), (std::vector<int>{1, 0, 0, 0, 0}));
  EXPECT_NE(w.lvwNumber.ListItems(1).Text(), firstDescending);

  // Clicking another column moves the mark; every other header is cleared to 0.
  emit header->sectionClicked(4);
  EXPECT_EQ(icons(), (std::vector<int>{0, 0, 0, 0, 2}));
}

// ---- correcting a number ----

TEST_F(NumberHistory, AConfirmedNumberGoesIntoTheListAndTheCounterRowAtOnce) {
  // Another counter holds the same number: the row is named by its identity alone.
  Open()->Execute("INSERT INTO VoucherHistory (CardNumber, iRdFlagSeed, cNumber) VALUES (NULL, 2, '41')");
  frmSetupWindow& w = ShowDialog();
  ListItem& row = PurchaseOrderCounter(w);
  const std::string autoId = row.Tag();

  std::string shown;
  // Registered before the row click because the callback must act on the seed dialog while the
  // click has it shown.
  WhenSeedShows([&](frmSeedWindow& seed) {
    shown = seed.txtSeed.Text();
    seed.txtSeed.SetText("57");
    seed.Command1.button()->click();
  });
  ClickRow(w.lvwNumber, row);

  EXPECT_EQ(shown, "41");
  EXPECT_EQ(row.SubItems(4), "57");
  auto db = Open();
  EXPECT_EQ(StoredNumber(*db, autoId), "57");
  // Only the inserted counter still holds 41, so the update touched only the clicked row.
  EXPECT_EQ(db->Query("SELECT AutoId FROM VoucherHistory WHERE cNumber = '41'").RecordCount(), 1);
  ASSERT_NE(Module().seedDialog, nullptr);
  // seedDialog stays allocated in module state after the correction; only its loaded state is
  // checked.
  EXPECT_FALSE(Module().seedDialog->IsLoaded()) << "the dialog is unloaded after the correction";
  EXPECT_TRUE(editortest::MessageBoxLines(msgLog).empty());
}

// Parameterized by the way the dialog is left: the cancel button, the Escape key or the close box.
class LeavingTheSeedDialog : public NumberHistory, public ::testing::WithParamInterface<const char*> {};

TEST_P(LeavingTheSeedDialog, ChangesNeitherTheCounterNorTheList) {
  frmSetupWindow& w = ShowDialog();
  ListItem& row = PurchaseOrderCounter(w);
  const std::string how = GetParam();
  // how is captured by value, so the callback owns its own copy of the parameter.
  WhenSeedShows([how](frmSeedWindow& seed) {
    seed.txtSeed.SetText("99");
    if (how == "cancel") seed.Command2.button()->click();
    if (how == "esc") QTest::keyClick(seed.txtSeed.lineEdit(), Qt::Key_Escape);
    if (how == "close box") seed.dialog()->close();
  });
  ClickRow(w.lvwNumber, row);
  EXPECT_EQ(row.SubItems(4), "41");
  EXPECT_EQ(StoredNumber(*Open(), row.Tag()), "41");
  // Every way of leaving leaves bOK false and the dialog unloaded.
  EXPECT_FALSE(Module().seedDialog->bOK);
  EXPECT_FALSE(Module().seedDialog->IsLoaded());
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingTheSeedDialog, ::testing::Values("cancel", "esc", "close box"));

struct RefusedCase {
  std::string typed;
  std::string message;
  // Prints the typed text, so a failing parameter can be told apart in the output.
  friend std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << '"' << c.typed << '"'; }
};

class RefusedNumber : public NumberHistory, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedNumber, IsNamedAndKeepsTheDialogOpen) {
  frmSetupWindow& w = ShowDialog();
  ListItem& row = PurchaseOrderCounter(w);
  bool openAfterOk = false, okAfterOk = true;
  const std::string typed = GetParam().typed;
  // OK is pressed with the refused text and the dialog state is captured; Cancel then closes the
  // dialog so that ClickRow can return.
  WhenSeedShows([&](frmSeedWindow& seed) {
    seed.txtSeed.SetText(typed);
    seed.Command1.button()->click();
    openAfterOk = seed.dialog()->isVisible();
    okAfterOk = Module().seedDialog->bOK;
    seed.Command2.button()->click();
  });
  ClickRow(w.lvwNumber, row);

  EXPECT_TRUE(openAfterOk);
  EXPECT_FALSE(okAfterOk);
  // Exactly one message box is logged; the line carries the host, the code 64, the title and the
  // message.
  EXPECT_EQ(editortest::MessageBoxLines(msgLog), Texts{"host\t64\t提示\t" + GetParam().message});
  EXPECT_EQ(row.SubItems(4), "41");
  EXPECT_EQ(StoredNumber(*Open(), row.Tag()), "41");
}

// Every number the counter could not go on from is refused, each with what is wrong with
// it: the counter reads its number back on each request for the key. The purchase order's
// serial has 4 digits: a wider number would fail every request with 2006.
const std::string kNoWholeNumber = "流水号必须是0到9999之间的整数";
// The bound is on the value, not the typed width: "0010000" is refused while AcceptedNumber stores
// "0009999". " -12 " is refused as negative, while "  " is refused as no whole number, so only ""
// counts as empty.
INSTANTIATE_TEST_SUITE_P(Table, RefusedNumber,
                         ::testing::Values(RefusedCase{"", "流水号不能为空"}, RefusedCase{"-1", "流水号不能小于0"},
                                           RefusedCase{" -12 ", "流水号不能小于0"},
                                           RefusedCase{"3.5", kNoWholeNumber}, RefusedCase{"3.0", kNoWholeNumber},
                                           RefusedCase{"+5", kNoWholeNumber}, RefusedCase{"1e3", kNoWholeNumber},
                                           RefusedCase{"1,000", kNoWholeNumber}, RefusedCase{"abc", kNoWholeNumber},
                                           RefusedCase{"-", kNoWholeNumber}, RefusedCase{"  ", kNoWholeNumber},
                                           RefusedCase{"1234567890123456789", kNoWholeNumber},
                                           RefusedCase{"10000", kNoWholeNumber},
                                           RefusedCase{"1234567890", kNoWholeNumber},
                                           RefusedCase{"0010000", kNoWholeNumber},
                                           // full-width digits, as an input method in full-width mode types them
                                           RefusedCase{"１２", kNoWholeNumber}));

struct AcceptedCase {
  // typed is what goes into the box, stored is what VoucherHistory must then hold, and next is
  // what the counter's following Step returns.
  std::string typed, stored, next;
  friend std::ostream& operator<<(std::ostream& os, const AcceptedCase& c) { return os << '"' << c.typed << '"'; }
};

class AcceptedNumber : public NumberHistory, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedNumber, IsStoredAsTypedAndTheCounterGoesOnFromIt) {
  // Refers to the current parameter's three strings by name.
  const auto& [typed, stored, next] = GetParam();
  frmSetupWindow& w = ShowDialog();
  ListItem& row = PurchaseOrderCounter(w);
  // The init-capture copies typed into the callback; a structured binding cannot be captured by
  // name before C++20.
  WhenSeedShows([typed = typed](frmSeedWindow& seed) {
    seed.txtSeed.SetText(typed);
    seed.Command1.button()->click();
  });
  ClickRow(w.lvwNumber, row);
  EXPECT_EQ(row.SubItems(4), stored);
  EXPECT_EQ(StoredNumber(*Open(), row.Tag()), stored);

  CounterRule purchaseOrder;
  purchaseOrder.CardNumber = "88";
  purchaseOrder.StartNumber = "1";
  // Step reads the stored number back and returns the next one. "007" gives "8", " 12 " gives
  // "13", and "9999" gives "10000".
  EXPECT_EQ(SerialCounter(connectString(), purchaseOrder).Step("", true, "", false), std::optional<std::string>(next));
}

// A minus zero is 0, stored without its sign, which the counter could not read.
INSTANTIATE_TEST_SUITE_P(Table, AcceptedNumber,
                         ::testing::Values(AcceptedCase{"0", "0", "1"}, AcceptedCase{"007", "007", "8"},
                                           AcceptedCase{" 12 ", " 12 ", "13"},
                                           AcceptedCase{"9999", "9999", "10000"},
                                           AcceptedCase{"0009999", "0009999", "10000"},
                                           AcceptedCase{"-0", "0", "1"}, AcceptedCase{"-00", "00", "1"}));

TEST_F(NumberHistory, TheDialogOpensWithTheNumberSelectedInABoxAsLongAsTheSerial) {
  frmSetupWindow& w = ShowDialog();
  ListItem& row = PurchaseOrderCounter(w);
  std::string selected;
  int maxLength = 0;
  bool focused = false;
  // The box's state is captured when the dialog shows; typing "57" into the selected text replaces
  // the whole number.
  WhenSeedShows([&](frmSeedWindow& seed) {
    QLineEdit* box = seed.txtSeed.lineEdit();
    selected = box->selectedText().toStdString();
    focused = seed.dialog()->focusWidget() == box;
    maxLength = seed.txtSeed.MaxLength();
    QTest::keyClicks(box, "57");
    seed.Command1.button()->click();
  });
  ClickRow(w.lvwNumber, row);
  EXPECT_EQ(selected, "41");
  EXPECT_TRUE(focused) << "the box is the focus of the dialog";
  // The purchase order's serial is 4 digits wide, so the box accepts at most 4 characters.
  EXPECT_EQ(maxLength, 4);
  EXPECT_EQ(StoredNumber(*Open(), row.Tag()), "57") << "typing replaced the number";
}

// A counter per receive/send type is stepped by every bill type that counts so: its
// number must fit the narrowest of their serials.
TEST_F(NumberHistory, ASharedCounterTakesTheNarrowestSerialOfItsBillTypes) {
  // Adds bill type 25, a receive bill type with a 3-digit serial, so it shares the receive counter
  // with the sample's wider bill types.
  Open()->Execute(
      "INSERT INTO VoucherNumber (CardNumber, CardName, AppName, bRdFlag, iIsRdVoucher, Glide, GlideLen)"
      " VALUES ('25', '其他入库单', '库存管理', 1, 1, '', 3)");
  frmSetupWindow& w = ShowDialog();
  ClickNode(w.tvwNumber, w.tvwNumber.Item("Root"));
  ASSERT_EQ(Rows(w.lvwNumber), Texts{"收||||12"});
  int maxLength = 0;
  WhenSeedShows([&](frmSeedWindow& seed) {
    maxLength = seed.txtSeed.MaxLength();
    seed.txtSeed.SetText("1000");
    seed.Command1.button()->click();
  });
  ClickRow(w.lvwNumber, w.lvwNumber.ListItems(1));
  // The narrowest serial, 3 digits, sets both the box length and the bound: 1000 is refused
  // against 999, and the stored 12 stays.
  EXPECT_EQ(maxLength, 3);
  EXPECT_EQ(editortest::MessageBoxLines(msgLog), Texts{"host\t64\t提示\t流水号必须是0到999之间的整数"});
  EXPECT_EQ(StoredNumber(*Open(), w.lvwNumber.ListItems(1).Tag()), "12");
}

TEST_F(NumberHistory, AFailedUpdateLeavesTheNewNumberInTheListOnly) {
  frmSetupWindow& w = ShowDialog();
  ListItem& row = PurchaseOrderCounter(w);
  // Points the dialog at an account directory that does not exist, so the update has nowhere to
  // go.
  dialog->strConnect = "sqlite3://db=" + editortest::ProcessTempDir() + "/no-such-account/PQDATA_001_2026.db";
  WhenSeedShows([](frmSeedWindow& seed) {
    seed.txtSeed.SetText("60");
    seed.Command1.button()->click();
  });
  ClickRow(w.lvwNumber, row);
  // The list already shows 60, but the stored number stays 41, and neither a message nor an open
  // dialog is left.
  EXPECT_EQ(row.SubItems(4), "60");
  EXPECT_EQ(StoredNumber(*Open(), row.Tag()), "41");
  EXPECT_FALSE(Module().seedDialog->IsLoaded());
  EXPECT_TRUE(editortest::MessageBoxLines(msgLog).empty());
}

}  // namespace

namespace {

// The history's statements on both database engines.
class NumberHistoryOnEngines : public pqtest::AccountTest {
 protected:
  // Returns early when the base fixture skipped this engine or failed. Otherwise it gives the
  // module a host login for account "001" and a host, then shows the dialog directly on this
  // engine's account.
  void SetUp() override {
    AccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    editortest::ResetModuleState();
    login = pqcom::MakeObject<pqhost::HostLogin>();
    login->SetAccId("001");
    Module().gLogin = pqcom::ComPtr<pqcom::IDispatch>(login);
    editortest::UseHost(editortest::Host{});
    dialog = std::make_unique<frmSetup>();
    dialog->strConnect = connectString();
    dialog->Show();
  }
  void TearDown() override {
    // The dialog is released first, then the module's seed dialog, before the state reset and the
    // account teardown.
    dialog.reset();
    Module().seedDialog.reset();
    editortest::ResetModuleState();
    AccountTest::TearDown();
  }

  pqcom::ComPtr<pqhost::HostLogin> login;
  std::unique_ptr<frmSetup> dialog;
};

TEST_P(NumberHistoryOnEngines, ListAndCorrectACounter) {
  frmSetupWindow& w = *dialog->window();
  ClickNode(w.tvwNumber, w.tvwNumber.Item("Root"));
  EXPECT_EQ(Rows(w.lvwNumber), Texts{"收||||12"});

  ChildByText(w.tvwNumber.Item("Root"), "销售管理").SetExpanded(true);
  ClickNode(w.tvwNumber, w.tvwNumber.Item("T17"));
  // The sample's only counter for the sales order, dated by year and month.
  ASSERT_EQ(Rows(w.lvwNumber), Texts{"无|dDate|年月|202601|3"});

  int maxLength = 0;
  WhenSeedShows([&](frmSeedWindow& seed) {
    maxLength = seed.txtSeed.MaxLength();
    seed.txtSeed.SetText("30");
    seed.Command1.button()->click();
  });
  ClickRow(w.lvwNumber, w.lvwNumber.ListItems(1));
  // 4 is the sales order's serial length, and the number 30 is written on whichever engine this
  // instance runs against.
  EXPECT_EQ(maxLength, 4) << "the sales order's serial length";
  EXPECT_EQ(StoredNumber(*Open(), w.lvwNumber.ListItems(1).Tag()), "30");
}

PQ_INSTANTIATE_FOR_ENGINES(NumberHistoryOnEngines);

}  // namespace
