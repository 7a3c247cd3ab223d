// The contrapose-code tab on the sample account: the tree of kinds, listing and
// generating a kind's codes, editing one code, and generating a kind's codes anew.
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <set>

#include "engine/ModError.h"
#include "engine/ModuleState.h"
#include "platform/controls/Screen.h"
#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;
using pqui::ListItem;
using pqui::Node;
using Texts = std::vector<std::string>;

// Friend of the dialog: the coding-level arithmetic, asked directly.
class ContraposeProbe {
 public:
  // Exposes the dialog's own GetGradeLength to the GradeLength cases. Those cases show that it
  // sums the widths of the rule's first levels: "2233" at level 2 gives 2 + 2 = 4. It gives 0 for
  // level 0, for a negative level, for a level past the rule's digits, and for an empty rule.
  static std::int32_t GetGradeLength(const std::string& rule, std::int32_t level) {
    return frmSetup::GetGradeLength(rule, level);
  }
};

namespace {

// The message box's scripted answer for the time of a test.
class ScriptedAnswer {
 public:
  // Sets PQ_MSGBOX_ANSWER, overwriting any earlier value, so the message boxes raised while the
  // object lives take this answer. The destructor unsets it. An answer scoped to a block therefore
  // ends with the block and cannot answer a later click in the same test.
  explicit ScriptedAnswer(const char* answer) { setenv("PQ_MSGBOX_ANSWER", answer, 1); }
  ~ScriptedAnswer() { unsetenv("PQ_MSGBOX_ANSWER"); }
  // Copying is refused so that only one object ever unsets the variable.
  ScriptedAnswer(const ScriptedAnswer&) = delete;
  ScriptedAnswer& operator=(const ScriptedAnswer&) = delete;
};

// A row of lvwBP as "name|code basis|length|contrapose code".
std::string RowText(const ListItem& item) {
  // The item's own text, then sub items 1 to 3, joined by "|". A whole row then compares as one
  // string against the expected tables.
  return item.Text() + "|" + item.SubItems(1) + "|" + item.SubItems(2) + "|" + item.SubItems(3);
}

// List items are numbered from 1, so the loop runs up to ListItemCount inclusive. An empty list
// gives an empty vector. The rows keep the list's current order, which a header click can change.
Texts Rows(const pqui::PqListView& list) {
  Texts rows;
  for (std::int32_t i = 1; i <= list.ListItemCount(); ++i) rows.push_back(RowText(list.ListItems(i)));
  return rows;
}

// Follows Child and then Next, so only direct children are collected, not deeper nodes. A set
// makes the comparison independent of order and would fold two equal keys into one.
std::set<std::string> ChildKeys(const Node& node) {
  std::set<std::string> keys;
  for (const Node* c = node.Child(); c; c = c->Next()) keys.insert(c->Key());
  return keys;
}

// As the user clicks: the node becomes the selected one, then the tree reports the click.
void ClickNode(pqui::PqTreeView& tree, Node& node) {
  // The selection is set before the signal is emitted. A NodeClick handler that reads SelectedItem
  // then sees the clicked node, as the keyboard test of the tree control expects.
  tree.SetSelectedItem(&node);
  emit tree.treeWidget()->itemClicked(&node, 0);
}

// Same order as ClickNode: the row becomes current first, then itemClicked is emitted for column
// 0.
void ClickRow(pqui::PqListView& list, ListItem& item) {
  list.treeWidget()->setCurrentItem(&item);
  emit list.treeWidget()->itemClicked(&item, 0);
}

// Returns the first row whose code basis (sub item 1) equals seed, or nullptr when no row has it.
// Most callers dereference the result at once, so they rely on the seed being listed.
ListItem* RowWithSeed(const pqui::PqListView& list, const std::string& seed) {
  for (std::int32_t i = 1; i <= list.ListItemCount(); ++i) {
    if (list.ListItems(i).SubItems(1) == seed) return &list.ListItems(i);
  }
  return nullptr;
}

// Builds on EditorTest for the host, the connection string, the Open() connection and the message
// box log msgLog. The dialog lives in the fixture's dialog member.
class ContraposePane : public EditorTest {
 protected:
  // The host is registered, and the connection and card number are set, before Show. The tree read
  // during Show depends on the card number, as PrefixTreeOfBillType shows. Each call replaces any
  // previous dialog.
  frmSetupWindow& ShowFor(const std::string& cardNumber) {
    editortest::UseHost(host);
    dialog = std::make_unique<frmSetup>();
    dialog->strConnect = connectString();
    dialog->strBillName = cardNumber;
    dialog->Show();
    return *dialog->window();
  }

  // Returns the first top-level kind whose caption matches, in sibling order. When none matches it
  // records a failure and returns the root, so the caller still gets a valid node. Clicking that
  // root then empties the list rather than crashing.
  Node& Kind(frmSetupWindow& w, const std::string& caption) {
    for (Node* c = w.tvwPrefix.Item("Root").Child(); c; c = c->Next()) {
      if (c->Text() == caption) return *c;
    }
    ADD_FAILURE() << "no kind " << caption;
    return w.tvwPrefix.Item("Root");
  }

  // The kind clicked in a freshly shown dialog.
  frmSetupWindow& ShowKind(const std::string& caption) {
    // An empty card number shows the kinds of every bill type, so any caption used by the tests
    // can be found.
    frmSetupWindow& w = ShowFor("");
    ClickNode(w.tvwPrefix, Kind(w, caption));
    return w;
  }

  // The stored codes of a contrapose key as "code basis|length|contrapose code", by code basis.
  Texts Stored(const std::string& key) {
    // Rows are read ordered by cSeed, so the expected tables list code bases ascending. cSeedName
    // is selected but does not enter the row text.
    Texts rows;
    pqdb::Recordset rs =
        Open()->Query("SELECT cSeed, iSize, cCode, cSeedName FROM VoucherContrapose WHERE cContent = ? ORDER BY cSeed",
                      {pqcom::Variant(key)});
    for (; !rs.IsEOF(); rs.MoveNext()) {
      rows.push_back(rs.Field("cSeed").ToText() + "|" + rs.Field("iSize").ToText() + "|" + rs.Field("cCode").ToText());
    }
    return rows;
  }

  // Counts the rows of every key. Tests compare this count before and after an action to prove
  // that nothing was generated or deleted.
  std::int64_t ContraposeRowCount() {
    return Open()->Query("SELECT cSeed FROM VoucherContrapose").RecordCount();
  }
};

// ---- the tree of kinds ----

TEST_F(ContraposePane, TheTreeHoldsOneNodePerKindWithCodes) {
  // Kinds that never show: no caption, hidden from the editor, or of a kind without codes.
  Open()->Execute(
      "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose, cArchName, Caption)"
      " VALUES ('88', 'cNoCaption', 1, 2, 'customer', NULL), ('88', 'cHidden', 1, 1, 'customer', '隐藏客户'),"
      " ('88', 'cNoPurpose', 1, NULL, 'customer', '无用途客户')");
  // Of the three kinds inserted above, none appears among the seven expected children: one has no
  // caption, one has iPurpose 1, one has no iPurpose.
  frmSetupWindow& w = ShowFor("");

  Node& root = w.tvwPrefix.Item("Root");
  // This caption marks a tree with kinds; the tests with no kinds expect "没有预置前缀" on the root
  // instead.
  EXPECT_EQ(root.Text(), "可用前缀");
  EXPECT_EQ(root.Image(), 13);
  EXPECT_EQ(root.SelectedImage(), 14);
  EXPECT_TRUE(root.Expanded());
  // 客户 is defined for three bill types and shows once.
  EXPECT_EQ(ChildKeys(root), (std::set<std::string>{"Tcustomer,cCusCode", "Tcustomerclass,cCCCode",
                                                    "Tdistrictclass,cDCCode", "TSX_User,cMaker", "Tvendor,cVenCode",
                                                    "Tvendorclass,cVCCode", "TCM_TypeClass,cCMType"}));
  // A node's key is "T" + archive table + "," + kind code, here customer and cCusCode. A kind
  // whose archive table is empty gets just "T" + kind code, as in TcLoose further down.
  Node& customer = w.tvwPrefix.Item("Tcustomer,cCusCode");
  EXPECT_EQ(customer.Text(), "客户");
  EXPECT_EQ(customer.Image(), 12);
  EXPECT_EQ(customer.SelectedImage(), 12);
  EXPECT_EQ(w.tvwPrefix.Item("TSX_User,cMaker").Text(), "制单人");
}

// One row of the card-number table: the card shown, the kind keys expected under the root, and the
// root's caption.
struct TreeCase {
  std::string cardNumber;
  std::set<std::string> keys;
  std::string rootText;
  // Gives gtest a short name for the parameter in failure output.
  friend std::ostream& operator<<(std::ostream& os, const TreeCase& c) { return os << "card " << c.cardNumber; }
};

class PrefixTreeOfBillType : public ContraposePane, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(PrefixTreeOfBillType, TheCardNumberLimitsTheKinds) {
  const TreeCase& c = GetParam();
  // Each case shows a fresh dialog for its card. An unknown card number gives the same empty tree
  // as a card whose kinds carry no codes.
  frmSetupWindow& w = ShowFor(c.cardNumber);
  EXPECT_EQ(w.tvwPrefix.Item("Root").Text(), c.rootText);
  EXPECT_EQ(ChildKeys(w.tvwPrefix.Item("Root")), c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrefixTreeOfBillType,
    ::testing::Values(TreeCase{"88", {"Tvendor,cVenCode", "Tvendorclass,cVCCode"}, "可用前缀"},
                      TreeCase{"01", {"Tcustomer,cCusCode", "Tcustomerclass,cCCCode", "Tdistrictclass,cDCCode",
                                      "TSX_User,cMaker"}, "可用前缀"},
                      // Period, warehouse and date kinds only: no kind carries codes.
                      TreeCase{"24", {}, "没有预置前缀"},
                      TreeCase{"NOSUCH", {}, "没有预置前缀"}));

TEST_F(ContraposePane, ATreeWhoseStatementFailsHoldsTheRootAlone) {
  // Dropping the view makes the tree's statement fail. The test expects Show to return with the
  // root alone under the no-kinds caption, not to throw.
  Open()->Execute("DROP TABLE VoucherPrefabricateview");
  frmSetupWindow& w = ShowFor("");
  EXPECT_EQ(w.tvwPrefix.Count(), 1);
  EXPECT_EQ(w.tvwPrefix.Item("Root").Text(), "没有预置前缀");
}

// ---- clicking a kind ----

TEST_F(ContraposePane, AnArchiveKindGetsItsMissingCodesAndListsThem) {
  // Beyond the rows, the test checks four things. Each row's Tag holds the key. The generated
  // codes were written to the table, not only listed. The pointer is back to normal. No message
  // box was raised.
  frmSetupWindow& w = ShowKind("客户");
  // C003 and C004 had no code: they get the length 17 gives its customer slot.
  EXPECT_EQ(Rows(w.lvwBP), (Texts{"北京宏达商贸有限公司|C001|4|BJHD", "上海远航贸易公司|C002|4|SHYH",
                                  "天津万通门店|C003|4|C003", "零散客户|C004|4|C004"}));
  EXPECT_EQ(w.lvwBP.ListItems(1).Tag(), "customer");
  EXPECT_EQ(Stored("customer"), (Texts{"C001|4|BJHD", "C002|4|SHYH", "C003|4|C003", "C004|4|C004"}));
  EXPECT_EQ(pqui::MousePointer(), pqui::vbDefault);
  EXPECT_FALSE(w.cmdSave.Enabled());
  EXPECT_TRUE(editortest::MessageBoxLines(msgLog).empty());
}

TEST_F(ContraposePane, AnOperatorKindListsTheAccountsUsersByName) {
  // The rows for U003 and demo are generated here: with length 2 they are expected to get their
  // code basis's last two characters, 03 and mo.
  frmSetupWindow& w = ShowKind("制单人");
  // demo and U003 (through role R01) hold rights in the account; U004 holds none.
  EXPECT_EQ(Rows(w.lvwBP),
            (Texts{"demo|demo|2|mo", "张伟|U001|2|ZW", "李娜|U002|2|LN", "王芳|U003|2|03"}));
}

TEST_F(ContraposePane, AnArchiveClassListsTheClassesDownToItsRulesLevel) {
  // Customer classes, coding rule 2-2-3; bill type 01 takes level 1.
  frmSetupWindow& w = ShowKind("客户分类");
  // Only the two top classes appear. Their codes are the ones at level 1 of the rule 2-2-3, which
  // is two characters wide.
  EXPECT_EQ(Rows(w.lvwBP), (Texts{"批发客户|01|2|PF", "零售客户|02|2|LS"}));
  // The deeper classes got codes too, though they are not listed.
  EXPECT_EQ(Stored("customerclass").size(), 6u);

  // Clicking the node again reads the level anew. At level 2 the four-character classes are listed
  // as well, though the length column still shows 2.
  Open()->Execute("UPDATE VoucherNumber SET Prefix1Rule = '2' WHERE CardNumber = '01'");
  ClickNode(w.tvwPrefix, Kind(w, "客户分类"));
  EXPECT_EQ(Rows(w.lvwBP), (Texts{"批发客户|01|2|PF", "华北批发|0101|2|01", "华东批发|0102|2|02",
                                  "零售客户|02|2|LS", "直营门店|0201|2|01"}));
}

TEST_F(ContraposePane, ContractTypesTakeTheirCodingRuleFromTheContractTable) {
  // Contract classes list from their own coding rule, with the same two-character top level.
  frmSetupWindow& w = ShowKind("合同分类");
  EXPECT_EQ(Rows(w.lvwBP), (Texts{"销售合同|01|2|XS", "采购合同|02|2|CG"}));
}

struct LevelCase {
  const char* setup;  // a statement that changes the coding rule or the level
  const char* why;
  friend std::ostream& operator<<(std::ostream& os, const LevelCase& c) { return os << c.why; }
};

// Each case changes the rule or the level before the dialog is shown. The list must then be empty
// while all six class codes are still stored.
class ArchiveClassWithoutLevel : public ContraposePane, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ArchiveClassWithoutLevel, ListsNoCode) {
  // The statement runs before ShowKind, so the click that follows reads the changed data.
  Open()->Execute(GetParam().setup);
  frmSetupWindow& w = ShowKind("客户分类");
  EXPECT_EQ(w.lvwBP.ListItemCount(), 0) << GetParam().why;
  EXPECT_EQ(Stored("customerclass").size(), 6u) << "the codes are generated all the same";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArchiveClassWithoutLevel,
    ::testing::Values(LevelCase{"UPDATE VoucherNumber SET Prefix1Rule = '0' WHERE CardNumber = '01'", "level 0"},
                      LevelCase{"UPDATE VoucherNumber SET Prefix1Rule = '4' WHERE CardNumber = '01'",
                                "level beyond the rule's three"},
                      LevelCase{"DELETE FROM GradeDef WHERE KEYWORD = 'customerclass'", "no coding rule"},
                      LevelCase{"UPDATE GradeDef SET CODINGRULE = 'x23' WHERE KEYWORD = 'customerclass'",
                                "a width that is no digit ends the filling"},
                      // The database finds the slot without regard to case; the level needs
                      // the exact spelling.
                      LevelCase{"UPDATE VoucherNumber SET Prefix1 = 'CCCCODE' WHERE CardNumber = '01'",
                                "no slot spells the kind exactly"}));

struct GradeCase {
  std::string rule;
  std::int32_t level;
  std::int32_t length;
  // Names a case by its rule and level in failure output.
  friend std::ostream& operator<<(std::ostream& os, const GradeCase& c) {
    return os << '"' << c.rule << "\" level " << c.level;
  }
};

class GradeLength : public ::testing::TestWithParam<GradeCase> {};

// Calls the function directly; no dialog or database is involved.
TEST_P(GradeLength, SumsTheWidthsOfTheFirstLevels) {
  const GradeCase& c = GetParam();
  EXPECT_EQ(ContraposeProbe::GetGradeLength(c.rule, c.level), c.length) << c.rule << " level " << c.level;
}

// "2233" at level 4 sums all four widths: 2 + 2 + 3 + 3 = 10. Level 5 asks for more levels than
// the rule has and gives 0.
INSTANTIATE_TEST_SUITE_P(Table, GradeLength,
                         ::testing::Values(GradeCase{"2233", 0, 0}, GradeCase{"2233", -1, 0}, GradeCase{"2233", 1, 2},
                                           GradeCase{"2233", 2, 4}, GradeCase{"2233", 4, 10},
                                           GradeCase{"2233", 5, 0}, GradeCase{"", 1, 0},
                                           // Only the levels asked for are read.
                                           GradeCase{"2x3", 1, 2}));

TEST(GradeLengthOfABadRule, AWidthThatIsNoDigitFails) {
  try {
    // Level 2 has to read the 'x', so the call throws a ComError numbered 13. If the call returns
    // instead, ADD_FAILURE records that.
    ContraposeProbe::GetGradeLength("2x3", 2);
    ADD_FAILURE() << "no error";
  } catch (const pqcom::ComError& e) {
    EXPECT_EQ(e.number(), 13);
  }
}

TEST_F(ContraposePane, RowsOfTheKeyInAnyCaseAreListedAndAMissingArchiveCodeHasNoName) {
  // Three extra stored rows are added. One has a code basis, C999, that no customer has. One has
  // its key in capitals. One belongs to the vendor key.
  Open()->Execute(
      "INSERT INTO VoucherContrapose (cContent, iContentType, cSeedName, cSeed, iSize, cCode) VALUES"
      " ('customer', 1, 'null', 'C999', 4, 'GONE'), ('CUSTOMER', 1, 'null', 'C000', 4, 'CASE'),"
      " ('vendor', 1, 'null', 'C005', 3, 'VEN')");
  frmSetupWindow& w = ShowKind("客户");
  const Texts rows = Rows(w.lvwBP);
  // C000 comes first and C999 last, after the four customers. Neither has an archive record, so
  // the name column is empty.
  EXPECT_EQ(rows.front(), "|C000|4|CASE");
  EXPECT_EQ(w.lvwBP.ListItems(1).Tag(), "CUSTOMER") << "the tag is the key as stored";
  EXPECT_EQ(rows.back(), "|C999|4|GONE");
  EXPECT_EQ(RowWithSeed(w.lvwBP, "C005"), nullptr) << "another kind's row";
}

TEST_F(ContraposePane, TheRootEmptiesTheBoxesAndTheListAndGeneratesNothing) {
  // A row is clicked first so the boxes hold values that the root click has to empty.
  frmSetupWindow& w = ShowKind("客户");
  ClickRow(w.lvwBP, w.lvwBP.ListItems(1));
  ASSERT_EQ(w.txtCode.Text(), "BJHD");
  // C004's code is deleted so that a click which generated missing codes would raise the row
  // count. The unchanged count proves the root generates nothing.
  Open()->Execute("DELETE FROM VoucherContrapose WHERE cSeed = 'C004'");
  const std::int64_t before = ContraposeRowCount();

  ClickNode(w.tvwPrefix, w.tvwPrefix.Item("Root"));
  EXPECT_EQ(w.lvwBP.ListItemCount(), 0);
  // Each of the five boxes that a row fills.
  for (pqui::PQEDIT* box : {&w.txtGlide, &w.txtPreCode, &w.txtLen, &w.txtCode, &w.txtContent}) {
    EXPECT_EQ(box->Text(), "");
  }
  EXPECT_FALSE(w.cmdSave.Enabled()) << "nothing to save until a row is clicked";
  EXPECT_EQ(ContraposeRowCount(), before);
  EXPECT_TRUE(editortest::MessageBoxLines(msgLog).empty());
}

TEST_F(ContraposePane, AKindThatNoBillTypeUsesIsRefusedWithAMessage) {
  // 供应商简称 is defined only for card 17, and no bill type uses cVenAbbr.
  Open()->Execute(
      "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose, cArchName,"
      " cArchFieldName, cArchclsFieldName, Caption) VALUES ('17', 'cVenAbbr', 1, 2, 'vendor', 'cVenCode',"
      " 'cVenName', '供应商简称')");
  frmSetupWindow& w = ShowKind("客户");
  const std::int64_t before = ContraposeRowCount();
  // Clicking the kind raises one message box and leaves the list empty, without writing any code.
  ClickNode(w.tvwPrefix, Kind(w, "供应商简称"));

  // The log line holds the host, the box's style number, the title and the text, separated by
  // tabs.
  EXPECT_EQ(editortest::MessageBoxLines(msgLog),
            Texts{"host\t64\t提示\t可用前缀\"供应商简称\"没有被任何单据设为前缀!"});
  EXPECT_EQ(w.lvwBP.ListItemCount(), 0);
  EXPECT_EQ(ContraposeRowCount(), before);
}

TEST_F(ContraposePane, TwoKindsWithOneCaptionAndArchiveWorkWithTheFirstKindsCode) {
  // This second kind shares the caption 客户 and the archive customer, but its code cCusAlias is
  // used by no bill type.
  Open()->Execute(
      "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose, cArchName,"
      " cArchFieldName, cArchclsFieldName, Caption) VALUES ('26', 'cCusAlias', 1, 2, 'customer', 'cCusCode',"
      " 'cCusName', '客户')");
  frmSetupWindow& w = ShowFor("");
  ClickNode(w.tvwPrefix, w.tvwPrefix.Item("Tcustomer,cCusAlias"));
  // The list still has four rows and no message appears, because the click works with cCusCode,
  // the code of the first kind with that caption and archive.
  EXPECT_EQ(w.lvwBP.ListItemCount(), 4) << "cCusAlias is used by no bill type, cCusCode is";
  EXPECT_TRUE(editortest::MessageBoxLines(msgLog).empty());
}

TEST_F(ContraposePane, AKindWithoutArchiveTableListsNothingAndRecordsNothing) {
  // Its node names its kind code where the archive table stands, so no kind is found.
  Open()->Execute(
      "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose, cArchName, Caption)"
      " VALUES ('17', 'cLoose', 1, 2, '', '散户')");
  // Bill type 17 is made to use cLoose as its third prefix. The click therefore gets past the
  // check that a bill type uses the kind.
  Open()->Execute("UPDATE VoucherNumber SET Prefix3 = 'cLoose', Prefix3Len = 2 WHERE CardNumber = '17'");
  frmSetupWindow& w = ShowKind("客户");
  const std::int64_t before = ContraposeRowCount();
  // Cleared here, so the check further down sees only what this click sets.
  Module().gLastError = 0;

  ClickNode(w.tvwPrefix, w.tvwPrefix.Item("TcLoose"));
  EXPECT_EQ(w.lvwBP.ListItemCount(), 0);
  EXPECT_EQ(ContraposeRowCount(), before);
  EXPECT_EQ(Module().gLastError, 0);
  EXPECT_TRUE(editortest::MessageBoxLines(msgLog).empty());
}

TEST_F(ContraposePane, ANameInTheKindsDefinitionThatIsNoIdentifierNeverReachesTheDatabase) {
  // The class field name is set to text that holds spaces and statements. The kind is expected to
  // list nothing, and the customer table still to hold its four rows.
  Open()->Execute(
      "UPDATE VoucherPrefabricateview SET cArchclsFieldName = 'cCusName FROM customer; DELETE FROM customer --'"
      " WHERE cContent = 'cCusCode'");
  frmSetupWindow& w = ShowKind("客户");
  EXPECT_EQ(w.lvwBP.ListItemCount(), 0);
  EXPECT_EQ(Open()->Query("SELECT cCusCode FROM customer").RecordCount(), 4);
}

// ---- one code ----

TEST_F(ContraposePane, ARowFillsTheBoxesAndLeavesSavingOff) {
  // C002's stored length is set to NULL so its row carries a length that is no number.
  Open()->Execute("UPDATE VoucherContrapose SET iSize = NULL WHERE cSeed = 'C002'");
  frmSetupWindow& w = ShowKind("客户");
  ClickRow(w.lvwBP, *RowWithSeed(w.lvwBP, "C001"));
  EXPECT_EQ(w.txtGlide.Text(), "北京宏达商贸有限公司");
  EXPECT_EQ(w.txtPreCode.Text(), "C001");
  EXPECT_EQ(w.txtLen.Text(), "4");
  EXPECT_EQ(w.txtCode.Text(), "BJHD");
  EXPECT_EQ(w.txtCode.Tag(), "BJHD");
  EXPECT_EQ(w.txtContent.Text(), "customer");
  // The code box's limit comes from the row's length, 4.
  EXPECT_EQ(w.txtCode.MaxLength(), 4);
  EXPECT_FALSE(w.cmdSave.Enabled());

  // A length that is no number fills the boxes and keeps the code box's limit.
  ClickRow(w.lvwBP, *RowWithSeed(w.lvwBP, "C002"));
  // The length box is empty, yet the limit stays at the 4 set by the row clicked before.
  EXPECT_EQ(w.txtLen.Text(), "");
  EXPECT_EQ(w.txtCode.Text(), "SHYH");
  EXPECT_EQ(w.txtCode.MaxLength(), 4);
}

struct SaveRuleCase {
  std::string code;
  bool enabled;
  friend std::ostream& operator<<(std::ostream& os, const SaveRuleCase& c) { return os << '"' << c.code << '"'; }
};

class SaveButton : public ContraposePane, public ::testing::WithParamInterface<SaveRuleCase> {};

// Saving is enabled only when the code box holds exactly 4 bytes and differs from the code kept in
// the box's Tag. So "中中" (2 + 2 bytes) qualifies, while "中A" (3) and "中ABC" (5) do not.
TEST_P(SaveButton, WantsTheRequiredByteLengthAndAChange) {
  frmSetupWindow& w = ShowKind("客户");
  ClickRow(w.lvwBP, *RowWithSeed(w.lvwBP, "C001"));
  // A text set from code raises Change when it differs; the controls tests show this. That Change
  // is what the save button's state follows.
  w.txtCode.SetText(GetParam().code);
  ASSERT_EQ(w.txtCode.Text(), GetParam().code);
  EXPECT_EQ(w.cmdSave.Enabled(), GetParam().enabled) << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(Table, SaveButton,
                         ::testing::Values(SaveRuleCase{"ABCD", true}, SaveRuleCase{"ABC", false},
                                           SaveRuleCase{"BJHD", false},  // the code as loaded
                                           SaveRuleCase{"中AB", true},     // 2 + 1 + 1 bytes
                                           SaveRuleCase{"中中", true}, SaveRuleCase{"中ABC", false},
                                           SaveRuleCase{"中A", false}, SaveRuleCase{"", false}));

TEST_F(ContraposePane, SavingStoresTheCodeAndShowsIt) {
  frmSetupWindow& w = ShowKind("客户");
  ClickRow(w.lvwBP, *RowWithSeed(w.lvwBP, "C001"));
  w.txtCode.SetText("中AB");
  ASSERT_TRUE(w.cmdSave.Enabled());
  // The button is clicked through Qt, as the user would click it.
  w.cmdSave.button()->click();

  EXPECT_EQ(Stored("customer"), (Texts{"C001|4|中AB", "C002|4|SHYH", "C003|4|C003", "C004|4|C004"}));
  EXPECT_EQ(RowWithSeed(w.lvwBP, "C001")->SubItems(3), "中AB");
  // After saving, the Tag holds the new code, so the same text no longer counts as a change and
  // saving turns off.
  EXPECT_EQ(w.txtCode.Tag(), "中AB");
  EXPECT_FALSE(w.cmdSave.Enabled());
  EXPECT_TRUE(editortest::MessageBoxLines(msgLog).empty());
}

TEST_F(ContraposePane, ACodeAnotherRowHoldsIsSavedOnlyWhenConfirmed) {
  frmSetupWindow& w = ShowKind("客户");
  ClickRow(w.lvwBP, *RowWithSeed(w.lvwBP, "C001"));
  w.txtCode.SetText("SHYH");
  {
    // The answer named no: nothing is stored, and the row keeps BJHD. Saving stays enabled so the
    // user can try again.
    ScriptedAnswer no("7");
    w.cmdSave.button()->click();
  }
  EXPECT_EQ(editortest::MessageBoxLines(msgLog), Texts{"host\t36\t提示\t对照码\"SHYH\"已经存在，是否保存?"});
  EXPECT_EQ(Stored("customer").front(), "C001|4|BJHD");
  EXPECT_EQ(RowWithSeed(w.lvwBP, "C001")->SubItems(3), "BJHD");
  EXPECT_TRUE(w.cmdSave.Enabled());

  {
    // The answer named yes: the code is stored although C002 holds it too.
    ScriptedAnswer yes("6");
    w.cmdSave.button()->click();
  }
  EXPECT_EQ(Stored("customer")[0], "C001|4|SHYH");
  EXPECT_EQ(Stored("customer")[1], "C002|4|SHYH") << "two rows share the code";
  EXPECT_EQ(RowWithSeed(w.lvwBP, "C001")->SubItems(3), "SHYH");
  EXPECT_FALSE(w.cmdSave.Enabled());
}

TEST_F(ContraposePane, ASaveThatCannotBeStoredSaysSoAndKeepsTheCodeToSave) {
  frmSetupWindow& w = ShowKind("客户");
  ClickRow(w.lvwBP, *RowWithSeed(w.lvwBP, "C001"));
  w.txtCode.SetText("ABCD");
  // Dropping the table makes the update fail once the button is clicked.
  Open()->Execute("DROP TABLE VoucherContrapose");
  w.cmdSave.button()->click();

  const Texts lines = editortest::MessageBoxLines(msgLog);
  ASSERT_EQ(lines.size(), 1u);
  // Only the start of the line is checked, since the error text comes from the database.
  EXPECT_EQ(lines[0].rfind("host\t16\t错误\t", 0), 0u) << lines[0];
  EXPECT_EQ(RowWithSeed(w.lvwBP, "C001")->SubItems(3), "BJHD");
  EXPECT_EQ(w.txtCode.Tag(), "BJHD");
  // The row and the Tag still hold BJHD, so ABCD still counts as a change and can be saved again.
  EXPECT_TRUE(w.cmdSave.Enabled());
}

// ---- generating a kind's codes anew ----

TEST_F(ContraposePane, AResetAnsweredNoChangesNothing) {
  // A code unlike the generated one, so that a reset would show in the row and in the table.
  Open()->Execute("UPDATE VoucherContrapose SET cCode = 'MINE' WHERE cSeed = 'C001'");
  frmSetupWindow& w = ShowKind("客户");
  const Texts before = Stored("customer");
  {
    ScriptedAnswer no("7");
    w.cmdReset.button()->click();
  }
  EXPECT_EQ(editortest::MessageBoxLines(msgLog),
            Texts{"host\t36\t单据编号设置\t是否删除当前前缀的对照码并重新生成?"});
  EXPECT_EQ(Stored("customer"), before);
  EXPECT_EQ(RowWithSeed(w.lvwBP, "C001")->SubItems(3), "MINE");
}

TEST_F(ContraposePane, AResetGeneratesEveryCodeOfTheKeyAnew) {
  // 17 gives its customer slot 4 characters; the stored codes were made for 3.
  Open()->Execute("UPDATE VoucherContrapose SET cCode = 'MIN', iSize = 3 WHERE cContent = 'customer'");
  frmSetupWindow& w = ShowKind("客户");
  {
    ScriptedAnswer yes("6");
    w.cmdReset.button()->click();
  }
  EXPECT_EQ(Stored("customer"), (Texts{"C001|4|C001", "C002|4|C002", "C003|4|C003", "C004|4|C004"}));
  EXPECT_EQ(Rows(w.lvwBP), (Texts{"北京宏达商贸有限公司|C001|4|C001", "上海远航贸易公司|C002|4|C002",
                                  "天津万通门店|C003|4|C003", "零散客户|C004|4|C004"}));
  EXPECT_EQ(Stored("vendor").size(), 2u) << "other keys keep their codes";
}

TEST_F(ContraposePane, AResetOnTheRootDeletesNothingAndEmptiesTheList) {
  frmSetupWindow& w = ShowKind("客户");
  const std::int64_t before = ContraposeRowCount();
  // The root is only selected, not clicked, so the list still holds the customer rows when the
  // reset runs. The tree test shows that selection set from code raises no click.
  w.tvwPrefix.SetSelectedItem(&w.tvwPrefix.Item("Root"));
  {
    ScriptedAnswer yes("6");
    w.cmdReset.button()->click();
  }
  EXPECT_EQ(ContraposeRowCount(), before);
  // The reset on the root empties the list.
  EXPECT_EQ(w.lvwBP.ListItemCount(), 0);
}

TEST_F(ContraposePane, AResetWithoutASelectedNodeDoesNothing) {
  frmSetupWindow& w = ShowFor("");
  const std::int64_t before = ContraposeRowCount();
  // With no node selected, even a yes answer leaves the table as it was.
  w.tvwPrefix.SetSelectedItem(nullptr);
  {
    ScriptedAnswer yes("6");
    w.cmdReset.button()->click();
  }
  EXPECT_EQ(ContraposeRowCount(), before);
}

// ---- the list's order ----

TEST_F(ContraposePane, HeaderClicksReverseTheOrderAndMarkTheClickedHeader) {
  frmSetupWindow& w = ShowKind("客户");
  QHeaderView* header = w.lvwBP.treeWidget()->header();
  // Section 3 of the widget is the fourth column header, the contrapose code. The first click
  // sorts it descending and sets icon 2 on that header, so SHYH comes first.
  emit header->sectionClicked(3);  // the contrapose code
  EXPECT_EQ(w.lvwBP.SortOrder(), pqui::lvwDescending);
  EXPECT_TRUE(w.lvwBP.Sorted());
  std::vector<int> icons;
  // ColumnHeaders is numbered from 1, so the icons are read for headers 1 to 4.
  for (std::int32_t i = 1; i <= 4; ++i) icons.push_back(w.lvwBP.ColumnHeaders(i).Icon());
  EXPECT_EQ(icons, (std::vector<int>{0, 0, 0, 2}));
  EXPECT_EQ(w.lvwBP.ListItems(1).SubItems(3), "SHYH");

  // Section 1 is the code basis header. Clicking it sorts ascending with icon 1 and clears the
  // other headers' icons.
  emit header->sectionClicked(1);
  EXPECT_EQ(w.lvwBP.SortOrder(), pqui::lvwAscending);
  icons.clear();
  for (std::int32_t i = 1; i <= 4; ++i) icons.push_back(w.lvwBP.ColumnHeaders(i).Icon());
  EXPECT_EQ(icons, (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(w.lvwBP.ListItems(1).SubItems(1), "C001");
}

}  // namespace

namespace {

// The pane's statements on both database engines: the system database's users, class
// tables, saving and generating anew.
class ContraposePaneOnEngines : public pqtest::AccountTest {
 protected:
  // A skipped or failed account setup returns before the dialog is built, so TearDown finds
  // nothing half made.
  void SetUp() override {
    AccountTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    editortest::ResetModuleState();
    // A login for account 001 is set as the module's gLogin before the dialog is shown.
    login = pqcom::MakeObject<pqhost::HostLogin>();
    login->SetAccId("001");
    Module().gLogin = pqcom::ComPtr<pqcom::IDispatch>(login);
    editortest::UseHost(editortest::Host{});
    // Any old log is removed and PQ_MSGBOX_LOG points the message boxes at this file.
    msgLog = editortest::ProcessTempDir() + "/contrapose-engines-msgbox.log";
    std::remove(msgLog.c_str());
    setenv("PQ_MSGBOX_LOG", msgLog.c_str(), 1);
    // No card number is set, so the tree shows the kinds of every bill type.
    dialog = std::make_unique<frmSetup>();
    dialog->strConnect = connectString();
    dialog->Show();
  }
  void TearDown() override {
    // The dialog is destroyed before the module state is reset and the variables are unset.
    // PQ_MSGBOX_ANSWER is unset here because the test sets it directly.
    dialog.reset();
    editortest::ResetModuleState();
    unsetenv("PQ_MSGBOX_LOG");
    unsetenv("PQ_MSGBOX_ANSWER");
    AccountTest::TearDown();
  }

  frmSetupWindow& w() { return *dialog->window(); }

  // A multiset compares the rows without regard to order but keeps duplicates, since each engine
  // may return the rows in its own order.
  std::multiset<std::string> ListedRows() {
    const Texts rows = Rows(w().lvwBP);
    return {rows.begin(), rows.end()};
  }

  pqcom::ComPtr<pqhost::HostLogin> login;
  std::unique_ptr<frmSetup> dialog;
  std::string msgLog;
};

TEST_P(ContraposePaneOnEngines, KindsListSaveAndResetTheirCodes) {
  // Seven kinds show, the same count as on the default fixture's account.
  EXPECT_EQ(ChildKeys(w().tvwPrefix.Item("Root")).size(), 7u);

  ClickNode(w().tvwPrefix, w().tvwPrefix.Item("TSX_User,cMaker"));
  EXPECT_EQ(ListedRows(), (std::multiset<std::string>{"demo|demo|2|mo", "张伟|U001|2|ZW", "李娜|U002|2|LN",
                                                      "王芳|U003|2|03"}));

  ClickNode(w().tvwPrefix, w().tvwPrefix.Item("Tcustomerclass,cCCCode"));
  EXPECT_EQ(ListedRows(), (std::multiset<std::string>{"批发客户|01|2|PF", "零售客户|02|2|LS"}));

  ClickNode(w().tvwPrefix, w().tvwPrefix.Item("Tcustomer,cCusCode"));
  ASSERT_EQ(w().lvwBP.ListItemCount(), 4);
  ClickRow(w().lvwBP, *RowWithSeed(w().lvwBP, "C002"));
  w().txtCode.SetText("AB12");
  // The code box holds four single-byte characters that differ from SHYH, so the save runs without
  // a question.
  w().cmdSave.button()->click();
  EXPECT_EQ(Open()->Query("SELECT cCode FROM VoucherContrapose WHERE cContent = 'customer' AND cSeed = 'C002'")
                .Field("cCode")
                .ToText(),
            "AB12");

  // Set directly, not through ScriptedAnswer, so it lasts until TearDown unsets it.
  setenv("PQ_MSGBOX_ANSWER", "6", 1);
  w().cmdReset.button()->click();
  EXPECT_EQ(ListedRows(), (std::multiset<std::string>{"北京宏达商贸有限公司|C001|4|C001", "上海远航贸易公司|C002|4|C002",
                                                      "天津万通门店|C003|4|C003", "零散客户|C004|4|C004"}));
}

// Runs the test once on each database engine.
PQ_INSTANTIATE_FOR_ENGINES(ContraposePaneOnEngines);

}  // namespace
