// The event contract of the dialog controls: what a setter raises, when, and what the
// user's own actions raise.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "platform/com/error.h"
#include "platform/controls/ControlArray.h"
#include "platform/controls/Form.h"
#include "platform/controls/Help.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/PQEDIT.h"
#include "platform/controls/PqCheckBox.h"
#include "platform/controls/PqComboBox.h"
#include "platform/controls/PqFrame.h"
#include "platform/controls/PqLabel.h"
#include "platform/controls/PqListView.h"
#include "platform/controls/PqTreeView.h"
#include "platform/controls/SSTab.h"
#include "tests/editor/editor_fixture.h"
#include "platform/controls/Screen.h"
#include "platform/controls/Toolbar.h"

using namespace pqui;

namespace {

// Runs f and returns the number of the ComError it throws, or 0 when it returns normally.
// Exceptions of other types pass through.
int ErrorNumberOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const pqcom::ComError& e) {
    return e.number();
  }
  return 0;
}

// One form with a pick list holding "", "A", "B", a check box and an edit box, each
// counting its events.
struct Controls {
  // Members are built in declaration order, so the form exists before the controls that take its
  // address.
  Form form{"TestForm"};
  PqComboBox combo{&form};
  PqCheckBox check{&form, "check"};
  PQEDIT edit{&form};
  int clicks = 0;
  int checkClicks = 0;
  int changes = 0;

  Controls() {
    // The pick list holds "", "A" and "B" at indexes 0, 1 and 2, with nothing selected.
    for (const char* item : {"", "A", "B"}) combo.AddItem(item);
    combo.Click = [this] { ++clicks; };
    check.Click = [this] { ++checkClicks; };
    edit.Change = [this] { ++changes; };
  }
  // Called by each case after its setup steps, so that only the events of the final action are
  // counted.
  void Reset() { clicks = checkClicks = changes = 0; }
};

struct EventCase {
  const char* what;
  std::function<void(Controls&)> act;  // arranges, calls Reset(), then acts
  int clicks, checkClicks, changes;
};

class ControlEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(ControlEvents, RaiseExactlyTheEventsOfARealChange) {
  const EventCase& c = GetParam();
  // Each case gets fresh controls, so no count carries over between cases.
  Controls ui;
  c.act(ui);
  EXPECT_EQ(ui.clicks, c.clicks) << c.what;
  EXPECT_EQ(ui.checkClicks, c.checkClicks) << c.what;
  EXPECT_EQ(ui.changes, c.changes) << c.what;
}

// A setter raises the event only on a real change. Selecting index 2 again raises nothing, while
// selecting the empty item from "A" or clearing to -1 raises one Click. AddItem and Clear raise
// nothing, even though Clear drops the selection.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlEvents,
    ::testing::Values(
        EventCase{"ListIndex to another item", [](Controls& u) { u.Reset(); u.combo.SetListIndex(2); }, 1, 0, 0},
        EventCase{"ListIndex to the selected item",
                  [](Controls& u) { u.combo.SetListIndex(2); u.Reset(); u.combo.SetListIndex(2); }, 0, 0, 0},
        EventCase{"Text of an item", [](Controls& u) { u.Reset(); u.combo.SetText("B"); }, 1, 0, 0},
        EventCase{"Text of the empty item",
                  [](Controls& u) { u.combo.SetText("A"); u.Reset(); u.combo.SetText(""); }, 1, 0, 0},
        EventCase{"ListIndex -1 clears the selection",
                  [](Controls& u) { u.combo.SetListIndex(1); u.Reset(); u.combo.SetListIndex(-1); }, 1, 0, 0},
        EventCase{"AddItem and Clear",
                  [](Controls& u) { u.combo.SetListIndex(1); u.Reset(); u.combo.AddItem("C", 0); u.combo.Clear(); u.combo.AddItem("D"); },
                  0, 0, 0},
        EventCase{"check box Value on", [](Controls& u) { u.Reset(); u.check.SetValue(1); }, 0, 1, 0},
        EventCase{"check box Value unchanged",
                  [](Controls& u) { u.check.SetValue(1); u.Reset(); u.check.SetValue(1); }, 0, 0, 0},
        EventCase{"edit Text", [](Controls& u) { u.Reset(); u.edit.SetText("x"); }, 0, 0, 1},
        EventCase{"edit Text unchanged", [](Controls& u) { u.edit.SetText("x"); u.Reset(); u.edit.SetText("x"); }, 0, 0, 0},
        EventCase{"MaxLength keeping a text set from code",
                  [](Controls& u) { u.edit.SetText("abcd"); u.Reset(); u.edit.SetMaxLength(2); }, 0, 0, 0}),
    [](const ::testing::TestParamInfo<EventCase>& p) { return "Case" + std::to_string(p.index); });

TEST(PqComboBox, ClickRunsBeforeTheSetterReturnsAndSeesTheNewSelection) {
  Controls ui;
  std::string seen;
  // The handler records the text and index it sees while it runs.
  ui.combo.Click = [&] { seen = ui.combo.Text() + "@" + std::to_string(ui.combo.ListIndex()); };
  ui.combo.SetText("A");
  // The Click ran inside SetText and already saw "A" at index 1.
  EXPECT_EQ(seen, "A@1");
}

TEST(PqComboBox, IsAPickList) {
  Form form("TestForm");
  PqComboBox combo(&form);
  combo.AddItem("A");
  combo.AddItem("B");
  EXPECT_EQ(combo.ListIndex(), -1) << "adding selects nothing";
  EXPECT_EQ(combo.Text(), "");

  combo.SetText("B");
  // Inserting at index 0 moves "B" from 1 to 2. The selection follows the item, not the index.
  combo.AddItem("first", 0);
  EXPECT_EQ(combo.Text(), "B") << "the selection stays on its item";
  EXPECT_EQ(combo.ListIndex(), 2);

  int clicks = 0;
  combo.Click = [&] { ++clicks; };
  // This list has no empty item, so "" fails like an unknown text: both throw 383 and leave "B"
  // selected without a Click.
  for (const char* text : {"no such item", ""}) {
    EXPECT_EQ(ErrorNumberOf([&] { combo.SetText(text); }), 383) << '"' << text << '"';
    EXPECT_EQ(combo.Text(), "B") << "a failed setting changes nothing";
  }
  EXPECT_EQ(clicks, 0);
  // With three items, index 3 is out of range.
  EXPECT_EQ(ErrorNumberOf([&] { combo.SetListIndex(3); }), 380);

  combo.Clear();
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_EQ(combo.ListCount(), 0);
}

TEST(PqComboBox, HandlerMaySelectAgainAndItsErrorReachesTheSetter) {
  Controls ui;
  int runs = 0;
  // A handler that refuses "B" by going back to the empty item, re-entrantly.
  ui.combo.Click = [&] {
    ++runs;
    // Selecting index 0 from inside the handler raises a second, nested Click. That is why the
    // handler runs twice and the list ends on the empty item.
    if (ui.combo.Text() == "B") ui.combo.SetListIndex(0);
  };
  ui.combo.SetText("B");
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(ui.combo.ListIndex(), 0);

  ui.combo.Click = [] { throw pqcom::ComError(5); };
  // A ComError thrown by the handler reaches the caller of the setter.
  EXPECT_EQ(ErrorNumberOf([&] { ui.combo.SetListIndex(1); }), 5);
}

TEST(PqComboBox, ChoiceOfTheUserRaisesClick) {
  Controls ui;
  // The form is shown so that the pick list can take focus and receive the key.
  ui.form.Show();
  ui.combo.comboBox()->setFocus();
  // Down from no selection picks index 0 and raises one Click.
  QTest::keyClick(ui.combo.comboBox(), Qt::Key_Down);
  EXPECT_EQ(ui.clicks, 1);
  EXPECT_EQ(ui.combo.ListIndex(), 0);
  ui.form.Unload();
}

TEST(PQEDIT, TypingRaisesChangeAndLeavingRaisesLostFocus) {
  Controls ui;
  int lost = 0;
  ui.edit.LostFocus = [&] { ++lost; };
  EXPECT_FALSE(ui.edit.Modified());
  QTest::keyClicks(ui.edit.lineEdit(), "ab");
  // Each typed character raises one Change, two in all.
  EXPECT_EQ(ui.changes, 2);
  EXPECT_EQ(ui.edit.Text(), "ab");
  EXPECT_TRUE(ui.edit.Modified()) << "typed";
  ui.edit.SetText("ab");
  // A text set from code clears Modified even when the text does not change.
  EXPECT_FALSE(ui.edit.Modified()) << "set from code, even as it was";
  QFocusEvent out(QEvent::FocusOut);
  // A plain FocusOut sent to the line edit raises LostFocus once.
  QCoreApplication::sendEvent(ui.edit.lineEdit(), &out);
  EXPECT_EQ(lost, 1);
}

TEST(PQEDIT, AnotherWindowInFrontOrAPopupIsNoLeaving) {
  Controls ui;
  int lost = 0;
  ui.edit.LostFocus = [&] { ++lost; };
  ui.form.Show();
  QApplication::setActiveWindow(ui.form.dialog());
  ui.edit.lineEdit()->setFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), ui.edit.lineEdit());

  // A message box or another window comes to the front: the box keeps its window's focus.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QCoreApplication::processEvents();
  // A FocusOut with the popup reason while another window is active leaves LostFocus unraised.
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QCoreApplication::sendEvent(ui.edit.lineEdit(), &popup);
  EXPECT_EQ(lost, 0);

  // Back in the window, the focus moving on to another control is a leaving.
  QApplication::setActiveWindow(ui.form.dialog());
  QCoreApplication::processEvents();
  // Tabbing to the pick list in the active form is a real leaving and raises LostFocus once.
  ui.combo.comboBox()->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(lost, 1);
  ui.form.Unload();
}

TEST(PQEDIT, MaxLengthLimitsTypingButNotTextFromCode) {
  Controls ui;
  ui.edit.SetMaxLength(2);
  // The limit of 2 cuts typed "abc" to "ab".
  QTest::keyClicks(ui.edit.lineEdit(), "abc");
  EXPECT_EQ(ui.edit.Text(), "ab");
  ui.edit.SetText("abcd");
  EXPECT_EQ(ui.edit.Text(), "abcd") << "a stored value longer than the box shows whole";
}

TEST(PqTreeView, KeysAreUniqueAndIndexesFollowTheCollection) {
  Form form("TestForm");
  PqTreeView tree(&form);
  // The root gets the key Root. Children are added by a parent key or by a parent node, and an
  // empty key may repeat.
  Node& root = tree.Add("Root", "root");
  Node& a = tree.Add("Root", tvwChild, "TA", "a");
  tree.Add(root, tvwChild, "", "b");
  tree.Add(a, tvwChild, "", "a1");
  // A second "TA" throws 35602, and the tree keeps its four nodes.
  EXPECT_EQ(ErrorNumberOf([&] { tree.Add("Root", tvwChild, "TA", "again"); }), 35602);
  EXPECT_EQ(tree.Count(), 4) << "a refused key adds nothing";

  EXPECT_EQ(root.Children(), 2);
  EXPECT_EQ(root.Child()->Text(), "a");
  EXPECT_EQ(root.Child()->Next()->Text(), "b");
  EXPECT_EQ(root.Child()->Next()->Next(), nullptr);
  EXPECT_EQ(tree.Item("TA").Index(), 2);

  // Removing a by its index also drops a1, so the count falls to 2 and b moves to index 2.
  tree.Remove(a.Index());  // with its child
  EXPECT_EQ(tree.Count(), 2);
  EXPECT_EQ(tree.Item(2).Text(), "b");
  // A key no longer in the tree throws 35601.
  EXPECT_EQ(ErrorNumberOf([&] { tree.Item("TA"); }), 35601);
}

TEST(PqTreeView, MovingWithTheKeyboardClicksTheNodeReachedButCodeDoesNot) {
  Form form("TestForm");
  PqTreeView tree(&form);
  Node& root = tree.Add("Root", "root");
  Node& a = tree.Add(root, tvwChild, "TA", "a");
  tree.Add(root, tvwChild, "TB", "b");
  root.SetExpanded(true);
  std::vector<std::string> clicked;
  tree.NodeClick = [&](Node& node) {
    EXPECT_EQ(tree.SelectedItem(), &node) << "the node reached is the selected one";
    clicked.push_back(node.Key());
  };
  form.Show();
  // Selection set from code raises no NodeClick.
  tree.SetSelectedItem(&a);
  EXPECT_TRUE(clicked.empty()) << "set from code";

  tree.treeWidget()->setFocus();
  QTest::keyClick(tree.treeWidget(), Qt::Key_Down);
  QTest::keyClick(tree.treeWidget(), Qt::Key_Down);  // already on the last node: no move
  QTest::keyClick(tree.treeWidget(), Qt::Key_Home);
  // Down from a reaches b and clicks TB. The second Down on the last node moves nowhere and clicks
  // nothing. Home clicks Root.
  EXPECT_EQ(clicked, (std::vector<std::string>{"TB", "Root"}));
  EXPECT_EQ(tree.SelectedItem(), &root);
  form.Unload();
}

TEST(PqTreeView, ExpandRunsBeforeTheChildrenShowAndOnlyWhenClosed) {
  Form form("TestForm");
  PqTreeView tree(&form);
  Node& root = tree.Add("Root", "root");
  Node& lazy = tree.Add(root, tvwChild, "", "lazy");
  tree.Add(lazy, tvwChild, "", "placeholder");
  root.SetExpanded(true);
  int expands = 0;
  // The handler loads the node's real child and removes the placeholder, which works because
  // Expand runs before the node opens.
  tree.Expand = [&](Node& node) {
    ++expands;
    if (&node != &lazy) return;
    EXPECT_FALSE(node.Expanded()) << "raised before the node opens";
    tree.Add(node, tvwChild, "Tchild", "child");
    tree.Remove(node.Child()->Index());
  };
  form.Show();
  lazy.SetExpanded(true);
  // The node is already open, so the second call raises no Expand.
  lazy.SetExpanded(true);
  EXPECT_EQ(expands, 1);
  ASSERT_EQ(lazy.Children(), 1);
  EXPECT_TRUE(lazy.Expanded());
  EXPECT_TRUE(tree.treeWidget()->visualItemRect(&tree.Item("Tchild")).isValid()) << "the child shows";

  // The user opening a node raises it as well.
  Node& other = tree.Add(root, tvwChild, "", "other");
  tree.Add(other, tvwChild, "", "x");
  // Opening through the widget, as the user does, raises Expand as well.
  tree.treeWidget()->expandItem(&other);
  EXPECT_EQ(expands, 2);
  form.Unload();
}

TEST(PqListView, ColumnsSubItemsSortingAndHeaderClicks) {
  Form form("TestForm");
  ImageList marks(&form, 14, 14);
  marks.Add(QImage(14, 14, QImage::Format_ARGB32));
  marks.Add(QImage(14, 14, QImage::Format_ARGB32));
  PqListView list(&form);
  list.SetColumnHeaderIcons(&marks);
  list.AddColumnHeader(1, "one");
  // Inserting "two" at position 2 pushes "three" to 3.
  list.AddColumnHeader(2, "three");
  list.AddColumnHeader(2, "two");
  EXPECT_EQ(list.ColumnHeaders(2).Text(), "two");
  EXPECT_EQ(list.ColumnHeaders(3).Text(), "three");
  EXPECT_EQ(list.treeWidget()->columnWidth(0), 96) << "1440 twips";
  // Position 5 is past the end of three headers, so it throws 35600.
  EXPECT_EQ(ErrorNumberOf([&] { list.AddColumnHeader(5, "gap"); }), 35600);

  for (const char* text : {"b", "c", "a"}) {
    ListItem& item = list.AddListItem(text);
    item.SetTag(std::string("tag-") + text);
    item.SetSubItems(2, text);
  }
  // With three columns only sub items 1 and 2 exist, so sub item 3 throws 380.
  EXPECT_EQ(ErrorNumberOf([&] { list.ListItems(1).SetSubItems(3, "x"); }), 380);
  list.SetSortOrder(lvwDescending);
  // Sorted descending the rows read c, b, a, and each tag stays with its item.
  list.SetSorted(true);
  EXPECT_EQ(list.ListItems(1).Text(), "c");
  EXPECT_EQ(list.ListItems(3).Tag(), "tag-a");

  int clicked = 0;
  list.ColumnClick = [&](ColumnHeader& h) {
    clicked = h.Index();
    h.SetIcon(2);
  };
  form.Show();
  QHeaderView* header = list.treeWidget()->header();
  // The mouse click on section 1 of the widget reaches ColumnClick as header 2, and the handler
  // sets that header's icon.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
  EXPECT_EQ(clicked, 2);
  EXPECT_EQ(list.ColumnHeaders(2).Icon(), 2);
  form.Unload();

  list.ClearColumnHeaders();
  EXPECT_EQ(list.ColumnHeaderCount(), 0);
}

TEST(Toolbar, ButtonsAreFoundByTheirExactKey) {
  Form form("TestForm");
  Toolbar bar(&form);
  bar.AddButton("cancle", "cancel", 0, "");
  std::string clicked;
  bar.ButtonClick = [&](Button& b) { clicked = b.Key(); };
  // Keys are compared exactly, so "Cancle" is not found and throws 35601.
  EXPECT_EQ(ErrorNumberOf([&] { bar.Buttons("Cancle"); }), 35601);
  // Triggering the button's action raises ButtonClick with the button's key.
  bar.Buttons("cancle").action()->trigger();
  EXPECT_EQ(clicked, "cancle");
  bar.Buttons("cancle").SetEnabled(false);
  EXPECT_FALSE(bar.Buttons("cancle").Enabled());
}

TEST(SSTab, ChangingTheTabRaisesClickWithThePreviousTab) {
  Form form("TestForm");
  SSTab tabs(&form, {"zero", "one", "two"});
  std::vector<int> previous;
  tabs.Click = [&](std::int16_t p) { previous.push_back(p); };
  tabs.SetTab(2);
  tabs.SetTab(2);
  tabs.tabWidget()->setCurrentIndex(1);  // as the user would
  // Click receives the tab left behind: 0 on the first SetTab. The repeated SetTab(2) raises
  // nothing. The user's change to 1 reports 2.
  EXPECT_EQ(previous, (std::vector<int>{0, 2}));
  EXPECT_EQ(tabs.Tab(), 1);
  // Three tabs are numbered 0 to 2, so tab 3 throws 380.
  EXPECT_EQ(ErrorNumberOf([&] { tabs.SetTab(3); }), 380);
}

TEST(Control, ArraysIndexesContainersAndBackColour) {
  Form form("TestForm");
  PqFrame frame(&form, "frame");
  ControlArray<PqLabel> labels;
  labels.Load(1, &frame, "one");
  PqLabel single(&form, "single");
  PqComboBox combo(&frame);
  EXPECT_EQ(labels[1].Index(), 1);
  EXPECT_EQ(labels[1].Container(), &frame);
  EXPECT_EQ(single.Container(), &form);
  // A control outside any array has no Index and throws 343. Element 0 of the array was never
  // loaded and throws 340.
  EXPECT_EQ(ErrorNumberOf([&] { single.Index(); }), 343);
  EXPECT_EQ(ErrorNumberOf([&] { labels[0]; }), 340);
  // A label refuses a back colour with 438, while the pick list accepts one.
  EXPECT_EQ(ErrorNumberOf([&] { single.SetBackColor(kColorWhite); }), 438);
  combo.SetBackColor(kColorButtonFace);
  EXPECT_EQ(combo.BackColor(), kColorButtonFace);
  EXPECT_EQ(single.TypeName(), "PqLabel");
  // The frame, the loaded label, the single label and the pick list.
  EXPECT_EQ(form.Controls().size(), 4u);
}

TEST(Screen, OneNormalPointerEndsAnyNumberOfHourglasses) {
  SetMousePointer(vbHourglass);
  SetMousePointer(vbHourglass);
  // Two hourglasses leave one override cursor set.
  EXPECT_EQ(MousePointer(), vbHourglass);
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  // A single normal pointer clears the override cursor; the hourglasses do not stack.
  SetMousePointer(vbDefault);
  EXPECT_EQ(MousePointer(), vbDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Form, EveryCloseAsksQueryUnloadAndF1OpensTheHelp) {
  Form form("TestForm");
  std::vector<int> modes;
  bool keep = true;
  form.QueryUnload = [&](std::int16_t& cancel, std::int16_t mode) {
    modes.push_back(mode);
    // A cancel of -1 keeps the form open, while 0 lets it close.
    cancel = keep ? -1 : 0;
  };
  form.Show();
  form.dialog()->close();                      // the close box
  QTest::keyClick(form.dialog(), Qt::Key_Escape);  // Esc: no close at all
  EXPECT_FALSE(form.Unload());                 // code
  EXPECT_TRUE(form.dialog()->isVisible());
  // The close box asks with vbFormControlMenu and Unload asks with vbFormCode. Esc asks nothing,
  // so only two modes are recorded.
  EXPECT_EQ(modes, (std::vector<int>{vbFormControlMenu, vbFormCode}));

  const std::string log = editortest::ProcessTempDir() + "/help-f1.log";
  const std::string help = editortest::InstallFolderWithHelp("zh-cn") + "/Help/PB_Bas_zh-cn.chm";
  std::remove(log.c_str());
  // PQ_HELP_LOG makes each help opening append a line to this log.
  setenv("PQ_HELP_LOG", log.c_str(), 1);
  SetAppHelpFile(help);
  form.SetHelpContextID(42);
  int missing = 0;
  form.HelpFileMissing = [&] { ++missing; };
  // Held down, F1 opens the help once: each repeat opened another viewer.
  auto heldF1 = [&] {
    QTest::keyClick(form.dialog(), Qt::Key_F1);
    // The two key presses sent with the repeat flag set stand for a held F1.
    for (int i = 0; i < 2; ++i) QTest::simulateEvent(form.dialog(), true, Qt::Key_F1, Qt::NoModifier, QString(), true);
  };
  heldF1();
  // The help file is removed, so the second held F1 must find it missing.
  std::remove(help.c_str());
  heldF1();
  unsetenv("PQ_HELP_LOG");
  std::ifstream in(log);
  std::string line, more;
  std::getline(in, line);
  // Only one opening is logged, naming the help file and context 42.
  EXPECT_EQ(line, help + "\t42");
  EXPECT_FALSE(std::getline(in, more)) << "a missing help file opens nothing";
  EXPECT_EQ(missing, 1) << "it is reported instead";

  keep = false;
  // With keep false, QueryUnload lets the form close and Unload succeeds.
  EXPECT_TRUE(form.Unload());
  EXPECT_FALSE(form.dialog()->isVisible());
}

}  // namespace
