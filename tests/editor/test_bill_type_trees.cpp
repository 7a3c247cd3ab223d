// The two bill-type trees of the rule editor on the sample account.
#include <QTreeWidget>

#include "engine/ModuleState.h"
#include "platform/controls/Screen.h"
#include "tests/editor/editor_fixture.h"

using editortest::ChildTexts;
using editortest::EditorTest;
using pqui::Node;
using Texts = std::vector<std::string>;

namespace {

// The sample account's started subsystems, in the order of the subsystem list, named
// after the applications that own them. CM is not started (the registry's list does not
// hold it), GL owns no bill type.
const Texts kSampleSubsystems = {"应收款管理", "应付款管理", "销售管理", "采购管理", "库存管理", "生产订单"};

// Returns the first direct child whose text matches exactly, or nullptr when none does;
// grandchildren are not searched.
Node* ChildByText(Node& parent, const std::string& text) {
  for (Node* c = parent.Child(); c; c = c->Next()) {
    if (c->Text() == text) return c;
  }
  return nullptr;
}

class BillTypeTrees : public EditorTest {};

// In each tree, every subsystem node starts with a single "__DUMMY__" child, which lets it be
// expanded before any bill types are read. Its Tag holds the application name, and it uses images
// 15 and 16.
TEST_F(BillTypeTrees, BothTreesListTheStartedSubsystemsWithPlaceholders) {
  frmSetupWindow& w = ShowDialog();
  for (pqui::PqTreeView* tree : {&w.tvwSetup, &w.tvwNumber}) {
    Node& root = tree->Item("Root");
    EXPECT_EQ(root.Text(), "单据类型");
    EXPECT_TRUE(root.Expanded());
    EXPECT_EQ(ChildTexts(root), kSampleSubsystems);
    Node* sales = ChildByText(root, "销售管理");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->Tag(), "销售管理");
    EXPECT_EQ(ChildTexts(*sales), Texts{"__DUMMY__"});
    EXPECT_FALSE(sales->Expanded());
    EXPECT_EQ(sales->Image(), 15);
    EXPECT_EQ(sales->SelectedImage(), 16);
  }
}

// Expanding through the QTreeWidget takes the same path as a user's click. Items are keyed as "T"
// plus the card number, so T17 and T01 are found directly in the tree.
TEST_F(BillTypeTrees, ASubsystemReadsItsBillTypesOnceInEachTree) {
  frmSetupWindow& w = ShowDialog();
  Node* sales = ChildByText(w.tvwSetup.Item("Root"), "销售管理");
  ASSERT_NE(sales, nullptr);
  w.tvwSetup.treeWidget()->expandItem(sales);  // as the user opens it
  EXPECT_EQ(ChildTexts(*sales), (Texts{"销售订单", "发货单"})) << "HIDEITEM bill types never show";
  EXPECT_EQ(w.tvwSetup.Item("T17").Image(), 12);
  EXPECT_EQ(w.tvwSetup.Item("T01").Text(), "发货单");
  EXPECT_EQ(pqui::MousePointer(), pqui::vbDefault) << "the pointer is normal after the load";

  // Opened again, the node reads nothing: bill types removed since stay listed.
  Open()->Execute("DELETE FROM VoucherNumber WHERE AppName = '销售管理'");
  // Collapsing and expanding again rereads nothing, so the deleted rows still show: each node
  // reads its bill types only on its first expansion.
  sales->SetExpanded(false);
  sales->SetExpanded(true);
  EXPECT_EQ(ChildTexts(*sales), (Texts{"销售订单", "发货单"}));

  // The other tree reads on its own first opening.
  Node* numberSales = ChildByText(w.tvwNumber.Item("Root"), "销售管理");
  ASSERT_NE(numberSales, nullptr);
  // This tree's node has never been opened, so it reads now, after the delete: the placeholder is
  // removed and no row is left to add.
  numberSales->SetExpanded(true);
  EXPECT_TRUE(ChildTexts(*numberSales).empty()) << "no bill type left: the placeholder goes, nothing comes";
}

// The payment bills have no subsystem code, so their card numbers decide the parent node (PP goes
// to AP, as the fallback table below shows). The item TPP therefore hangs under the payables node.
TEST_F(BillTypeTrees, ABillTypeWithoutSubsystemCodeFallsUnderItsCardNumbersSubsystem) {
  frmSetupWindow& w = ShowDialog();
  Node* payables = ChildByText(w.tvwSetup.Item("Root"), "应付款管理");
  Node* receivables = ChildByText(w.tvwSetup.Item("Root"), "应收款管理");
  ASSERT_TRUE(payables && receivables);
  payables->SetExpanded(true);
  receivables->SetExpanded(true);
  EXPECT_EQ(ChildTexts(*payables), Texts{"付款单"});
  EXPECT_EQ(w.tvwSetup.Item("TPP").Parent(), payables);
  EXPECT_EQ(ChildTexts(*receivables), Texts{"收款单"});
}

TEST_F(BillTypeTrees, LowerCaseAndSecondCodesCountAsStartedUnderTheFirstCode) {
  // 26 has the code list "pu"; a bill type of two codes counts when either is started.
  Open()->Execute(
      "INSERT INTO VoucherNumber (CardNumber, CardName, AppName, csub_id) "
      "VALUES ('X2', '双系统单', '采购管理', 'QQ,ST')");
  frmSetupWindow& w = ShowDialog();
  Node* purchasing = ChildByText(w.tvwSetup.Item("Root"), "采购管理");
  ASSERT_NE(purchasing, nullptr);
  // The inserted row names 采购管理 as its application, so it follows the sample's two purchasing bill
  // types under that node.
  purchasing->SetExpanded(true);
  EXPECT_EQ(ChildTexts(*purchasing), (Texts{"采购订单", "采购发票", "双系统单"}));
}

TEST_F(BillTypeTrees, ATradingAccountHidesTheManufacturingApplications) {
  // Account type 116 with this name drops the last subsystem of the sample list from both trees.
  login->SetAccInfo(116, "商业");
  frmSetupWindow& w = ShowDialog();
  Texts expected = kSampleSubsystems;
  expected.pop_back();  // 生产订单
  EXPECT_EQ(ChildTexts(w.tvwSetup.Item("Root")), expected);
  EXPECT_EQ(ChildTexts(w.tvwNumber.Item("Root")), expected);
}

TEST_F(BillTypeTrees, WithoutStartedSubsystemsBothTreesHoldTheirRootAlone) {
  // Runs with the registry left out and with a registry that lists nothing. fakeRegistry is used
  // only when registry is on.
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "registry missing" : "empty list");
    host.registry = !missing;
    host.fakeRegistry = [] { return editortest::FixedRegistry(""); };
    frmSetupWindow& w = ShowDialog();
    for (pqui::PqTreeView* tree : {&w.tvwSetup, &w.tvwNumber}) {
      EXPECT_EQ(tree->Count(), 1);
      EXPECT_FALSE(tree->Item("Root").Expanded());
    }
  }
}

TEST_F(BillTypeTrees, ASubsystemTheListDoesNotKnowComesLastUnderItsApplicationsName) {
  auto db = Open();
  db->Execute(
      "INSERT INTO VoucherNumber (CardNumber, CardName, AppName, csub_id) "
      "VALUES ('Z1', '杂项单', '杂项管理', 'ZZ'), ('Z2', '其他单', '其他管理', 'YY')");
  db->Execute(
      "INSERT INTO Vouchernumber_lang (CardNumber, localid, AppName, CardName) "
      "VALUES ('Z1', 'zh-cn', '杂项管理(本地)', '杂项单(本地)')");
  // YY and ZZ are started but are not in the subsystem list, so they come after the known SA. ZZ's
  // application has a zh-cn row, so its node shows the localized name while its Tag keeps the
  // stored AppName; YY has no such row and shows its plain name.
  host.fakeRegistry = [] { return editortest::FixedRegistry("SA,YY,ZZ"); };
  frmSetupWindow& w = ShowDialog();
  Node& root = w.tvwSetup.Item("Root");
  EXPECT_EQ(ChildTexts(root), (Texts{"销售管理", "杂项管理(本地)", "其他管理"}));
  Node* odd = ChildByText(root, "杂项管理(本地)");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->Tag(), "杂项管理");
  odd->SetExpanded(true);
  EXPECT_EQ(ChildTexts(*odd), Texts{"杂项单(本地)"});
}

TEST_F(BillTypeTrees, TheFirstApplicationMetWithACodeTakesItsNode) {
  // SA's node already belongs to the sample's sales application, so this second application with
  // the same code gets no node of its own.
  Open()->Execute(
      "INSERT INTO VoucherNumber (CardNumber, CardName, AppName, csub_id) "
      "VALUES ('S9', '另一销售单', '分销管理', 'SA')");
  frmSetupWindow& w = ShowDialog();
  Node& root = w.tvwSetup.Item("Root");
  EXPECT_EQ(ChildByText(root, "分销管理"), nullptr);
  EXPECT_EQ(ChildTexts(root), kSampleSubsystems);
}

TEST_F(BillTypeTrees, AnEmptySubsystemListShowsNoSubsystem) {
  // With the subsystem list emptied, nothing shows in either tree, even though the registry names
  // three started subsystems.
  Open()->Execute("DELETE FROM PQSYSTEM.sx_subsys");
  host.fakeRegistry = [] { return editortest::FixedRegistry("AR,AP,SA"); };
  frmSetupWindow& w = ShowDialog();
  EXPECT_EQ(w.tvwSetup.Count(), 1);
  EXPECT_EQ(w.tvwNumber.Count(), 1);
}

struct StartedCase {
  const char* started;
  const char* codes;
  bool expected;
};

class StartedSubsystems : public ::testing::TestWithParam<StartedCase> {};

TEST_P(StartedSubsystems, MatchBySubstringIgnoringCase) {
  const StartedCase& c = GetParam();
  EXPECT_EQ(frmSetupTest::IsSubsystemStarted(c.started, c.codes), c.expected)
      << "started \"" << c.started << "\", codes \"" << c.codes << "\"";
}

// Matching ignores case and finds each listed code as a substring of the started list. An empty
// element such as the one in "XX," counts as started whenever anything is started, but an empty
// code list does not, and nothing matches when the started list is empty.
INSTANTIATE_TEST_SUITE_P(Table, StartedSubsystems,
                         ::testing::Values(StartedCase{"AP,AR", "ap", true},       // case ignored
                                           StartedCase{"AP,AR", "A", true},        // a substring
                                           StartedCase{"AP,AR", "XX,AR", true},    // any code
                                           StartedCase{"AP,AR", "XX", false},      //
                                           StartedCase{"AP,AR", "XX,", true},      // empty element
                                           StartedCase{"AP,AR", "", false},        // empty list
                                           StartedCase{"", "AP", false},           // nothing started
                                           StartedCase{"", ",", false}));

struct FallbackCase {
  const char* codes;
  const char* card;
  const char* expected;
};

class SubsystemFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(SubsystemFallback, OnlyAnEmptyCodeListTakesTheCardNumbersSubsystem) {
  const FallbackCase& c = GetParam();
  EXPECT_EQ(frmSetupTest::ResolveBillSubsystem(c.codes, c.card), c.expected)
      << "codes \"" << c.codes << "\", card " << c.card;
}

// Only an empty or all-space code list falls back to the card number: PP, P0 and PR give AP; R0,
// RP and RR give AR; CM stays CM; any other card number, including lower-case "pp", gives an empty
// list; a list that is already given, such as SA, is kept.
INSTANTIATE_TEST_SUITE_P(Table, SubsystemFallback,
                         ::testing::Values(FallbackCase{"", "PP", "AP"}, FallbackCase{"", "P0", "AP"},
                                           FallbackCase{"", "PR", "AP"}, FallbackCase{"  ", "R0", "AR"},
                                           FallbackCase{"", "RP", "AR"}, FallbackCase{"", "RR", "AR"},
                                           FallbackCase{"", "CM", "CM"}, FallbackCase{"", "PO", ""},
                                           FallbackCase{"", "pp", ""}, FallbackCase{"", "0301", ""},
                                           FallbackCase{"SA", "PP", "SA"}));

}  // namespace

namespace {

// The trees' statements on both database engines.
class BillTypeTreesOnEngines : public pqtest::AccountTest {
 protected:
  // Does what EditorTest::SetUp does for the login and the host, but on either engine, with a
  // default Host of all real services, and without an install path or log variables.
  void SetUp() override {
    AccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    editortest::ResetModuleState();
    login = pqcom::MakeObject<pqhost::HostLogin>();
    login->SetAccId("001");
    Module().gLogin = pqcom::ComPtr<pqcom::IDispatch>(login);
    editortest::UseHost(editortest::Host{});
  }
  void TearDown() override {
    dialog.reset();
    editortest::ResetModuleState();
    // Installs a default Host again instead of clearing the creators.
    editortest::UseHost(editortest::Host{});
    AccountTest::TearDown();
  }

  pqcom::ComPtr<pqhost::HostLogin> login;
  std::unique_ptr<frmSetup> dialog;
};

TEST_P(BillTypeTreesOnEngines, ListAndExpandTheSampleAccount) {
  // A trading account, so the manufacturing subsystem is dropped; expanding the stock node reads
  // its three bill types on the engine under test.
  login->SetAccInfo(116, "商业");
  dialog = std::make_unique<frmSetup>();
  dialog->strConnect = connectString();
  dialog->Show();
  frmSetupWindow& w = *dialog->window();
  Texts expected = kSampleSubsystems;
  expected.pop_back();
  EXPECT_EQ(ChildTexts(w.tvwNumber.Item("Root")), expected);
  Node* stock = ChildByText(w.tvwNumber.Item("Root"), "库存管理");
  ASSERT_NE(stock, nullptr);
  stock->SetExpanded(true);
  EXPECT_EQ(ChildTexts(*stock), (Texts{"采购入库单", "销售出库单", "材料出库单"}));
}

PQ_INSTANTIATE_FOR_ENGINES(BillTypeTreesOnEngines);

}  // namespace
