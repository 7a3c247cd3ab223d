// Pictures of what a user sees after a click, on the sample account with the host's own
// services, written as PNG files into the build tree: each tab of the rule editor with
// something opened and a row selected, the question before leaving an edit, and the
// serial-number dialog refusing a number.
// Each test checks that the picture shows what its name says.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <initializer_list>

#include "editor/frmSeedWindow.h"
#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;
using editortest::WhenSeedShows;
using pqui::ListItem;
using pqui::Node;

namespace {

const std::string kTitle = "单据编号设置";

// A mouse click on the item's row, where the user clicks.
void Click(QTreeWidget* view, QTreeWidgetItem* item) {
  view->scrollToItem(item);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualItemRect(item).center());
  QApplication::processEvents();
}

// The typed text replaces what the box holds, as after selecting it all.
void TypeOver(pqui::PQEDIT& box, const char* text) {
  box.lineEdit()->selectAll();
  QTest::keyClicks(box.lineEdit(), text);
}

// The screen's part under the windows, each painted at its place over those before it,
// in a plain frame with its title (the offscreen platform draws no frames).
QImage ScreenOf(std::initializer_list<QWidget*> windows) {
  constexpr int kBar = 24, kBorder = 1;
  auto framed = [](QWidget* w) { return w->geometry().adjusted(-kBorder, -kBar, kBorder, kBorder); };
  QRect all;
  for (QWidget* w : windows) all |= framed(w);
  QImage image(all.size(), QImage::Format_RGB32);
  image.fill(Qt::darkGray);
  QPainter painter(&image);
  for (QWidget* w : windows) {
    const QRect frame = framed(w).translated(-all.topLeft());
    painter.fillRect(frame, QColor(0x4A, 0x5A, 0x70));
    painter.setPen(Qt::white);
    painter.drawText(frame.adjusted(8, 0, 0, 0).topLeft() + QPoint(0, kBar - 7), w->windowTitle());
    painter.drawPixmap(w->geometry().topLeft() - all.topLeft(), w->grab());
  }
  return image;
}

void Save(const QImage& image, const char* name) {
  const QString dir = QStringLiteral(PQ_SCREENSHOT_DIR);
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString file = dir + QLatin1Char('/') + QLatin1String(name);
  EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
}

// What the user does once a message box shows modally; a box the script leaves open is
// then answered OK (or closed), so that its showing always ends.
void WhenMessageBoxShows(std::function<void(QMessageBox&)> script) {
  QTimer::singleShot(0, [script] {
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    }
    if (!box) {
      ADD_FAILURE() << "no message box shows";
      return;
    }
    script(*box);
    if (!box->isVisible()) return;
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
      ok->click();
    else
      box->close();
  });
}

Node& ChildByText(Node& parent, const std::string& text) {
  for (Node* c = parent.Child(); c; c = c->Next()) {
    if (c->Text() == text) return *c;
  }
  throw std::runtime_error("no node " + text);
}

class Screenshots : public EditorTest {
 protected:
  void TearDown() override {
    unsetenv("PQ_MSGBOX_SHOW");
    EditorTest::TearDown();
  }

  // A bill type in one of the trees, its subsystem opened first.
  static Node& BillType(pqui::PqTreeView& tree, const std::string& application, const std::string& cardNumber) {
    ChildByText(tree.Item("Root"), application).SetExpanded(true);
    return tree.Item("T" + cardNumber);
  }

  // The history tab with the sales order's counters of three months listed.
  frmSetupWindow& SalesOrderCounters() {
    Open()->Execute(
        "INSERT INTO VoucherHistory (CardNumber, iRdFlagSeed, cContent, cContentRule, cSeed, cNumber) VALUES"
        " ('17', NULL, 'dDate', '年月', '202602', '8'), ('17', NULL, 'dDate', '年月', '202603', '1')");
    frmSetupWindow& w = ShowDialog();
    w.SSTab1.SetTab(2);
    Click(w.tvwNumber.treeWidget(), &BillType(w.tvwNumber, "销售管理", "17"));
    EXPECT_EQ(w.lvwNumber.ListItemCount(), 3);
    return w;
  }
};

TEST_F(Screenshots, RuleTabWithABillTypeOpened) {
  frmSetupWindow& w = ShowDialog();
  Click(w.tvwSetup.treeWidget(), &BillType(w.tvwSetup, "销售管理", "17"));
  EXPECT_EQ(w.PqFrmCaptionMgr.Caption(), kTitle + " -[销售订单]");
  EXPECT_EQ(w.dialog()->windowTitle().toStdString(), kTitle + " -[销售订单]");
  EXPECT_FALSE(w.txtPreview.Text().empty()) << "its rule shows with a sample code";
  EXPECT_EQ(w.Label7.Caption(), "效果(&R)") << "an access key of its own, not exit's";
  Save(w.dialog()->grab().toImage(), "frmSetup-tab0.png");
}

TEST_F(Screenshots, RuleTabAskingBeforeLeavingAnEdit) {
  frmSetupWindow& w = ShowDialog();
  QApplication::setActiveWindow(w.dialog());
  Node& purchaseOrder = BillType(w.tvwSetup, "采购管理", "88");
  Click(w.tvwSetup.treeWidget(), &purchaseOrder);
  QTest::keyClick(w.tvwSetup.treeWidget(), Qt::Key_E, Qt::ControlModifier);
  TypeOver(w.txtSize[0], "4");
  setenv("PQ_MSGBOX_SHOW", "1", 1);
  std::string shown;
  WhenMessageBoxShows([&](QMessageBox& box) {
    shown = box.text().toStdString();
    EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.move(box.x(), w.dialog()->geometry().bottom() + 40);
    Save(ScreenOf({w.dialog(), &box}), "frmSetup-leaving-edit.png");
    QTest::keyClick(&box, Qt::Key_Escape);  // Esc answers Cancel
  });
  QTest::keyClick(w.tvwSetup.treeWidget(), Qt::Key_Down);
  EXPECT_EQ(shown, "单据编号设置已经修改，是否保存?");
  EXPECT_EQ(w.tvwSetup.SelectedItem(), &purchaseOrder) << "the edit and the selection stay";
  EXPECT_EQ(w.PqFrmCaptionMgr.Caption(), kTitle + " -[采购订单 *]");
  EXPECT_EQ(w.txtSize[0].Text(), "4");
}

TEST_F(Screenshots, ContraposeTabWithAKindsCodesAndARowSelected) {
  frmSetupWindow& w = ShowDialog();
  w.SSTab1.SetTab(1);
  Click(w.tvwPrefix.treeWidget(), &w.tvwPrefix.Item("Tcustomer,cCusCode"));
  ASSERT_GE(w.lvwBP.ListItemCount(), 2);
  ListItem& row = w.lvwBP.ListItems(2);
  Click(w.lvwBP.treeWidget(), &row);
  EXPECT_EQ(w.txtCode.Text(), row.SubItems(3)) << "the detail boxes show the clicked row";
  auto gap = [](pqui::PqCommandButton& left, pqui::PqCommandButton& right) {
    return right.widget()->geometry().left() - left.widget()->geometry().right() - 1;
  };
  EXPECT_EQ(gap(w.cmdReset, w.cmdSave), gap(w.cmdHelp, w.cmdOK)) << "the pane's buttons stand as the dialog's do";
  const QImage image = w.dialog()->grab().toImage();
  Save(image, "frmSetup-tab1.png");
  editortest::ExpectSelectedRowReadable(w.lvwBP, w.dialog(), image);
}

TEST_F(Screenshots, HistoryTabWithACounterCorrected) {
  frmSetupWindow& w = SalesOrderCounters();
  ListItem& row = w.lvwNumber.ListItems(2);
  WhenSeedShows([](frmSeedWindow& seed) {
    TypeOver(seed.txtSeed, "9");
    seed.Command1.button()->click();
  });
  Click(w.lvwNumber.treeWidget(), &row);
  EXPECT_EQ(row.SubItems(3), "202602");
  EXPECT_EQ(row.SubItems(4), "9") << "the corrected number shows at once";
  EXPECT_EQ(w.PqFrmCaptionMgr.Caption(), kTitle + " -[销售订单]");
  const QImage image = w.dialog()->grab().toImage();
  Save(image, "frmSetup-tab2.png");
  editortest::ExpectSelectedRowReadable(w.lvwNumber, w.dialog(), image);
}

TEST_F(Screenshots, SerialNumberDialogRefusingANumber) {
  frmSetupWindow& w = SalesOrderCounters();
  setenv("PQ_MSGBOX_SHOW", "1", 1);
  std::string shown;
  bool stays = false;
  WhenSeedShows([&](frmSeedWindow& seed) {
    TypeOver(seed.txtSeed, "abc");
    WhenMessageBoxShows([&](QMessageBox& box) {
      shown = box.text().toStdString();
      EXPECT_EQ(box.icon(), QMessageBox::Information);
      EXPECT_EQ(box.windowTitle().toStdString(), "提示");
      // Moved below the dialog, so that the picture shows the refused number too.
      box.move(box.x(), seed.dialog()->geometry().bottom() + 40);
      Save(ScreenOf({w.dialog(), seed.dialog(), &box}), "frmSeed.png");
    });
    seed.Command1.button()->click();
    stays = seed.dialog()->isVisible();
  });
  Click(w.lvwNumber.treeWidget(), &w.lvwNumber.ListItems(2));
  EXPECT_EQ(shown, "流水号必须是0到9999之间的整数") << "the sales order's serial has 4 digits";
  EXPECT_TRUE(stays) << "after the refusal the dialog stays for a correction";
  EXPECT_EQ(w.lvwNumber.ListItems(2).SubItems(4), "8") << "the list keeps the number";
}

}  // namespace
