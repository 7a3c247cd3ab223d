// What an administrator sees and does in the editor's lists and edit boxes, through the
// controls: the selected row shows, every row the user moves to is chosen, boxes limit
// typing but not deleting, and the excluded characters stay out.
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;
using pqui::ListItem;
using Texts = std::vector<std::string>;

namespace {

// Returns the middle of the item's row in viewport coordinates, because visualItemRect measures
// from the viewport and not from the tree widget with its header.
QPoint RowCentre(pqui::PqListView& list, ListItem& item) {
  return list.treeWidget()->visualItemRect(&item).center();
}

// The click goes to the viewport because the row rectangle is relative to it; the same point sent
// to the tree widget itself would land offset by the header's height.
void MouseClickRow(pqui::PqListView& list, ListItem& item) {
  QTest::mouseClick(list.treeWidget()->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(list, item));
}

// ---- the list control alone ----

class ListControl : public ::testing::Test {
 protected:
  // The dialog is laid out, sized and shown before the columns and the rows V001, V002 and V003
  // are added, and each row's column 1 repeats its name. ItemClick appends the reported row's text
  // to chosen, so tests compare the exact order and count of choices.
  void SetUp() override {
    (new QVBoxLayout(form.dialog()))->addWidget(list.widget());
    form.dialog()->resize(400, 200);
    form.Show();
    list.AddColumnHeader(1, "名称");
    list.AddColumnHeader(2, "编码");
    for (const char* name : {"V001", "V002", "V003"}) list.AddListItem(name).SetSubItems(1, name);
    list.ItemClick = [this](ListItem& item) { chosen.push_back(item.Text()); };
  }
  // The form is declared before the list because the list is built with &form, and members are
  // initialised in declaration order.
  pqui::Form form{"TestForm"};
  pqui::PqListView list{&form};
  Texts chosen;
};

// ListItems counts from 1. This traces the log: a click on row 1 gives V001, a second click gives
// V001 again, Down gives V002, End and then Home give V003 and V001, and Up at the top adds
// nothing, so five entries remain.
TEST_F(ListControl, EveryRowTheUserMovesToIsChosenOnceAndNothingSetFromCode) {
  QTreeWidget* t = list.treeWidget();
  MouseClickRow(list, list.ListItems(1));
  EXPECT_EQ(chosen, Texts{"V001"}) << "a click on another row: one ItemClick";
  MouseClickRow(list, list.ListItems(1));
  EXPECT_EQ(chosen, (Texts{"V001", "V001"})) << "a click on the current row";
  QTest::keyClick(t, Qt::Key_Down);
  EXPECT_EQ(chosen, (Texts{"V001", "V001", "V002"}));
  QTest::keyClick(t, Qt::Key_End);
  QTest::keyClick(t, Qt::Key_Home);
  EXPECT_EQ(chosen, (Texts{"V001", "V001", "V002", "V003", "V001"}));
  QTest::keyClick(t, Qt::Key_Up);
  EXPECT_EQ(chosen.size(), 5u) << "no move at the top, no choice";
  // Setting the current item from code adds no entry to chosen, yet SelectedItem still follows it.
  t->setCurrentItem(&list.ListItems(3));
  EXPECT_EQ(chosen.size(), 5u) << "set from code";
  EXPECT_EQ(list.SelectedItem(), &list.ListItems(3));
}

// The same check runs with and without focus, because a view can paint its selection in different
// colours when inactive.
TEST_F(ListControl, TheSelectedRowShowsItsTextFocusedOrNot) {
  MouseClickRow(list, list.ListItems(2));
  for (bool focused : {true, false}) {
    SCOPED_TRACE(focused ? "focused" : "not focused");
    if (focused) {
      list.treeWidget()->setFocus();
    } else {
      list.treeWidget()->clearFocus();
    }
    // Events are processed so the focus change is painted before the dialog is grabbed.
    QApplication::processEvents();
    const QImage image = form.dialog()->grab().toImage();
    editortest::ExpectSelectedRowReadable(list, form.dialog(), image);
  }
}

// Chinese glyphs come from a taller fallback font: a list of Latin text alone has rows as
// tall as one of Chinese text, and the text keeps clear of the grid lines.
TEST_F(ListControl, RowsAreTallEnoughForChineseWhateverTheyHold) {
  // A second list is added to the same layout so that both share the form's font and DPI.
  pqui::PqListView chinese{&form};
  form.dialog()->layout()->addWidget(chinese.widget());
  chinese.AddColumnHeader(1, "名称");
  chinese.AddListItem("北京宏达商贸有限公司");
  QApplication::processEvents();
  QTreeWidget* latinView = list.treeWidget();
  QTreeWidget* chineseView = chinese.treeWidget();
  const int latinRow = latinView->visualItemRect(&list.ListItems(1)).height();
  const int chineseRow = chineseView->visualItemRect(&chinese.ListItems(1)).height();
  EXPECT_EQ(latinRow, chineseRow);
  const QFontMetrics metrics(chineseView->font());
  const int chineseText = metrics.boundingRect(QString::fromUtf8("北京宏达")).height();
  // Adding 4 pixels to the height of the Chinese text allows room above and below it.
  EXPECT_GE(chineseRow, chineseText + 4) << "room above and below the text";
}

TEST_F(ListControl, ColumnsWidenToTheirContentAndGoBackWhenCleared) {
  QTreeWidget* t = list.treeWidget();
  // 1440 twips is one inch, which is 96 pixels at 96 DPI, so 96 is the default width of each
  // column.
  EXPECT_EQ(t->columnWidth(0), 96) << "1440 twips";
  const std::string name = "北京宏达商贸有限公司北京宏达商贸有限公司";
  ListItem& row = list.AddListItem(name);
  EXPECT_GE(t->columnWidth(0), t->fontMetrics().horizontalAdvance(QString::fromStdString(name)));
  row.SetSubItems(1, "a much longer code than the column holds");
  EXPECT_GT(t->columnWidth(1), 96);
  list.ClearListItems();
  // Clearing the rows returns both column 0 and column 1, which had widened, to the 96-pixel
  // default.
  EXPECT_EQ(t->columnWidth(0), 96);
  EXPECT_EQ(t->columnWidth(1), 96);
}

// ---- edit boxes ----

struct BoxCase {
  // The parameter's name also becomes the name of the generated test.
  const char* name;
  const char* start;  // set from code
  // A maximum length of 0 means no limit, as the cases with excluded characters show.
  std::int32_t maxLength;
  std::function<void(QLineEdit*)> user;
  const char* expected;
};

class EditBox : public ::testing::TestWithParam<BoxCase> {};

// The limit is set before the text, and the text from code is kept even when it is longer than the
// limit. The cursor is then placed at the end so that typed keys append and Backspace removes from
// the end.
TEST_P(EditBox, LimitsTypingNeverDeleting) {
  pqui::Form form("TestForm");
  pqui::PQEDIT box(&form);
  box.SetExcludedChars(pqui::kEditExcludedChars);
  box.SetMaxLength(GetParam().maxLength);
  box.SetText(GetParam().start);
  form.Show();
  QLineEdit* e = box.lineEdit();
  e->setFocus();
  e->end(false);
  GetParam().user(e);
  EXPECT_EQ(box.Text(), GetParam().expected);
}

// Each character is sent as its own key event, so the box's filter judges each one on its own.
auto Keys(const char* text) {
  return [text](QLineEdit* e) { QTest::keyClicks(e, text); };
}
auto Key(Qt::Key key, int times = 1) {
  return [key, times](QLineEdit* e) {
    for (int i = 0; i < times; ++i) QTest::keyClick(e, key);
  };
}
// Pasting is inserting the clipboard's text at the cursor.
auto Paste(const char* text) {
  return [text](QLineEdit* e) { e->insert(QString::fromUtf8(text)); };
}

// Some traced cases: Backspace three times on a 12-digit start with a limit of 10 gives 123456789.
// Typing 3456 after 12 with a limit of 4 keeps only 34, giving 1234. A paste of 345 that would
// make 5 characters is refused whole rather than cut short. Excluded characters that are typed are
// dropped one at a time, but one excluded character in a paste refuses the whole paste.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditBox,
    ::testing::Values(
        // A start value after the serial length was cut from 12 to 10.
        BoxCase{"BackspaceOverTheLimit", "123456789012", 10, Key(Qt::Key_Backspace, 3), "123456789"},
        BoxCase{"DeleteOverTheLimit", "123456789012", 10,
                [](QLineEdit* e) {
                  e->home(false);
                  QTest::keyClick(e, Qt::Key_Delete);
                },
                "23456789012"},
        BoxCase{"CutOverTheLimit", "123456789012", 10,
                [](QLineEdit* e) {
                  e->setSelection(0, 4);
                  QTest::keyClick(e, Qt::Key_Backspace);
                },
                "56789012"},
        BoxCase{"TypingOverTheLimit", "123456789012", 10, Keys("3"), "123456789012"},
        BoxCase{"TypingUpToTheLimit", "12", 4, Keys("3456"), "1234"},
        BoxCase{"PastingPastTheLimit", "12", 4, Paste("345"), "12"},
        BoxCase{"ExcludedCharactersTyped", "", 0, Keys("a<b>c'd\"e|f&g"), "abcdefg"},
        BoxCase{"ExcludedCharacterPasted", "ab", 0, Paste("x&y"), "ab"},
        // A one-line box: a line break, a tab or another control character pasted with a
        // text refuses the paste.
        BoxCase{"LineBreakPasted", "ab", 0, Paste("A\n"), "ab"},
        BoxCase{"CarriageReturnPasted", "ab", 0, Paste("x\r\ny"), "ab"},
        BoxCase{"TabPasted", "", 0, Paste("\t5"), ""},
        BoxCase{"ControlCharacterPasted", "ab", 0, Paste("\x01"), "ab"},
        BoxCase{"StoredLineBreakStays", "A\nB", 0, Keys("C"), "A\nBC"},
        BoxCase{"StoredTextKeepsThem", "A&B", 0, Keys("C"), "A&BC"}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- the panes ----

class Panes : public EditorTest {};

// This test opens tab 1 and picks the 客户 node under Root so that lvwBP fills with customers. It
// then checks that the detail boxes follow both a mouse click and a key press in the list.
TEST_F(Panes, TheDetailBoxesBelongToTheRowTheKeyboardMovedTo) {
  frmSetupWindow& w = ShowDialog();
  w.SSTab1.SetTab(1);
  for (pqui::Node* c = w.tvwPrefix.Item("Root").Child(); c; c = c->Next()) {
    if (c->Text() == "客户") {
      w.tvwPrefix.SetSelectedItem(c);
      // Setting the selection from code raises no click, so the signal is emitted directly to make
      // the pane load the list.
      emit w.tvwPrefix.treeWidget()->itemClicked(c, 0);
    }
  }
  ASSERT_GE(w.lvwBP.ListItemCount(), 2);
  MouseClickRow(w.lvwBP, w.lvwBP.ListItems(1));
  ASSERT_EQ(w.txtPreCode.Text(), "C001");
  QTest::keyClick(w.lvwBP.treeWidget(), Qt::Key_Down);
  EXPECT_EQ(w.txtPreCode.Text(), "C002");
  EXPECT_EQ(w.txtCode.Text(), "SHYH");

  // The whole text is selected first so that the typed code replaces SHYH rather than being
  // appended to it.
  w.txtCode.lineEdit()->selectAll();
  QTest::keyClicks(w.txtCode.lineEdit(), "XY12");
  // A disabled button ignores click(), so the edit must have left Save enabled for the save below
  // to happen.
  ASSERT_TRUE(w.cmdSave.Enabled());
  w.cmdSave.button()->click();
  // ORDER BY cSeed fixes the row order, so the comparison with the expected vector does not depend
  // on how the rows are stored.
  pqdb::Recordset rs = Open()->Query("SELECT cSeed, cCode FROM VoucherContrapose WHERE cContent = 'customer'"
                                     " AND cSeed IN ('C001', 'C002') ORDER BY cSeed");
  Texts stored;
  for (; !rs.IsEOF(); rs.MoveNext()) stored.push_back(rs.Field("cSeed").ToText() + "=" + rs.Field("cCode").ToText());
  EXPECT_EQ(stored, (Texts{"C001=BJHD", "C002=XY12"}));
  EXPECT_EQ(w.lvwBP.ListItems(2).SubItems(3), "XY12");
  EXPECT_EQ(w.lvwBP.ListItems(1).SubItems(3), "BJHD");
  EXPECT_EQ(w.lvwBP.SelectedItem(), &w.lvwBP.ListItems(2));
}

TEST_F(Panes, ReadOnlyBoxesHaveTheButtonFaceColour) {
  frmSetupWindow& w = ShowDialog();
  std::vector<pqui::PQEDIT*> readOnly = {&w.txtPreview, &w.txtGlide, &w.txtPreCode, &w.txtLen};
  // Each of the composition boxes is added to the read-only set as well.
  for (auto& [k, part] : w.txtCompose) readOnly.push_back(part.get());
  const QColor buttonFace = QApplication::palette().color(QPalette::Button);
  for (pqui::PQEDIT* box : readOnly) {
    EXPECT_TRUE(box->Locked());
    EXPECT_EQ(box->BackColor(), pqui::kColorButtonFace);
    // Both the stored colour property and the palette actually applied to the line edit are
    // checked.
    EXPECT_EQ(box->lineEdit()->palette().color(QPalette::Base), buttonFace);
  }
  EXPECT_EQ(w.txtCode.BackColor(), pqui::kColorWhite) << "the one box of the pane that can be edited";
}

TEST_F(Panes, EveryEditBoxKeepsTheExcludedCharactersOut) {
  frmSetupWindow& w = ShowDialog();
  int boxes = 0;
  for (pqui::Control* c : w.Controls()) {
    if (auto* box = dynamic_cast<pqui::PQEDIT*>(c)) {
      EXPECT_EQ(box->ExcludedChars(), "<>'\"|&");
      ++boxes;
    }
  }
  // The count catches the case where the loop finds no boxes and every expectation in it passes
  // without checking anything.
  EXPECT_EQ(boxes, 19);
}

}  // namespace
