/*
 * Builds the rule editor's window. The constructor makes every control with its design caption and
 * container, fills the image lists and loads the indexed control arrays, then sets lengths, locks
 * and colours. LayOut then places the controls on three tabs, each with a tree on the left: tab 0
 * has the toolbar, rule grid and preview; tab 1 the contrapose list and its detail box; tab 2 the
 * number list. SetTabOrder chains the focus last. The arrays must be loaded before LayOut, which
 * indexes them.
 */
#include "editor/frmSetupWindow.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <vector>

#include "editor/EditorImages.h"

using namespace pqui;

namespace {

// Keeps a control's place in the layout while it is hidden, so that showing the rule
// box instead of the rule list does not move the row.
void KeepPlace(Control& c) {
  QSizePolicy p = c.widget()->sizePolicy();
  p.setRetainSizeWhenHidden(true);
  c.widget()->setSizePolicy(p);
}

}  // namespace

// Each control's constructor takes its container first: the form, the tab control, picTool,
// fraSetup, fraPreview or fraDetail.
frmSetupWindow::frmSetupWindow()
    : Form("frmSetup"),
      PqFrmCaptionMgr(this, "单据编号设置"),
      ImageList1(this, 16, 16),
      ImageList2(this, 14, 14),
      SSTab1(this, {"编号设置", "对照表", "查看流水号"}),
      cmdOK(this, "退出(&E)"),
      cmdHelp(this, "帮助(&H)"),
      tvwSetup(&SSTab1),
      picTool(&SSTab1),
      tblMain(&picTool),
      fraSetup(&SSTab1, "详细信息(&I)"),
      fraPreview(&SSTab1, "编号预览(&P)"),
      Label16(&fraSetup, " "),
      ComboxSerialNumber(&fraSetup),
      comboxSerialNumberRule(&fraSetup),
      txtStart(&fraSetup),
      chkAllowHand(&fraSetup, "完全手工编号(&A)"),
      chkRepeatRedo(&fraSetup, "手工改动,重号时自动重取(&T)"),
      chkRdflag(&fraSetup, "按收发标志流水"),
      Frame1(&fraSetup, ""),
      Label7(&fraPreview, "效果(&R)"),
      txtPreview(&fraPreview),
      tvwPrefix(&SSTab1),
      lvwBP(&SSTab1),
      fraDetail(&SSTab1, "详细信息(&I)"),
      Label4(&fraDetail, "前缀编码"),
      Label5(&fraDetail, "长度"),
      Label6(&fraDetail, "对照码"),
      txtGlide(&fraDetail),
      txtPreCode(&fraDetail),
      txtCode(&fraDetail),
      txtLen(&fraDetail),
      txtContent(&fraDetail),
      cmdSave(&fraDetail, "保存(&S)"),
      cmdReset(&fraDetail, "重新自动生成对照码"),
      tvwNumber(&SSTab1),
      lvwNumber(&SSTab1) {
  // ImageList1 serves the toolbar here and the three trees, which frmSetup hooks up on load;
  // ImageList2 gives the column-header icons of lvwBP and lvwNumber.
  for (const QImage& img : EditorImages::TreeAndToolbar()) ImageList1.Add(img);
  for (const QImage& img : EditorImages::SortMarks()) ImageList2.Add(img);

  SSTab1.SetFontName("Tahoma");
  SSTab1.SetFontSize(9.75);
  SSTab1.SetFontCharset(0);

  tblMain.SetImageList(&ImageList1);
  lvwBP.SetColumnHeaderIcons(&ImageList2);
  lvwNumber.SetColumnHeaderIcons(&ImageList2);
  // Buttons() finds a button by the key given here, so every lookup below repeats these keys
  // exactly.
  tblMain.AddButton("modify", "修改", 1, "修改");
  tblMain.AddButton("cancle", "放弃", 2, "放弃");
  tblMain.AddButton("preview", "预览", 3, "预览");
  tblMain.AddButton("save", "保存", 4, "保存");
  // The toolbar takes no focus: its buttons are reached by these keys from anywhere on
  // the tab, while they are enabled. Esc does nothing else here (the dialog does not
  // close on it).
  tblMain.Buttons("modify").SetShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  tblMain.Buttons("cancle").SetShortcut(QKeySequence(Qt::Key_Escape));
  tblMain.Buttons("preview").SetShortcut(QKeySequence(Qt::Key_F5));
  tblMain.Buttons("save").SetShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  // Nothing is open yet: the buttons wait for a bill type.
  for (const char* key : {"modify", "cancle", "preview", "save"}) tblMain.Buttons(key).SetEnabled(false);

  static const char* const kSlotCaptions[] = {"前缀1", "前缀2", "前缀3", "流水依据"};
  // Indices 0 to 2 are the three prefix slots and index 3 is the serial slot, the same indices
  // txtSize and txtRule use below.
  for (std::int16_t k = 0; k < 4; ++k) lbl.Load(k, &fraSetup, kSlotCaptions[k]);
  Label15.Load(1, &fraSetup, "长度");
  Label15.Load(2, &fraSetup, "规则");
  for (std::int16_t k = 0; k < 3; ++k) {
    comboxPrefix.Load(k, &fraSetup);
    comboxPrefixRule.Load(k, &fraSetup);
  }
  // Every slot, the serial one included, gets a length box of at most two characters and a hidden
  // rule box. LayOut puts the rule box in the same cell as that slot's rule combo.
  for (std::int16_t k = 0; k < 4; ++k) {
    auto& size = txtSize.Load(k, &fraSetup);
    size.SetMaxLength(2);
    auto& rule = txtRule.Load(k, &fraSetup);
    rule.SetVisible(false);
  }
  Label17.Load(1, &fraSetup, "起始值");
  txtStart.SetMaxLength(10);

  Label3.Load(1, &fraPreview, "单据编号  =");
  for (std::int16_t k = 0; k < 4; ++k) {
    auto& part = txtCompose.Load(k, &fraPreview);
    part.SetLocked(true);
  }
  // The plus signs are loaded at indices 3, 0 and 4, and LayOut puts them between the parts in
  // that order: lblAdd[3] after part 0, lblAdd[0] after part 1 and lblAdd[4] after part 2.
  for (std::int16_t k : {std::int16_t{3}, std::int16_t{0}, std::int16_t{4}}) lblAdd.Load(k, &fraPreview, "+");
  // Part 3, last in the preview row, carries a fixed text for the serial number.
  txtCompose[3].SetText("流水号");
  txtPreview.SetLocked(true);
  // Shown, never edited: the colour of inputs that cannot be edited.
  for (auto& [k, part] : txtCompose) part->SetBackColor(kColorButtonFace);
  txtPreview.SetBackColor(kColorButtonFace);

  Label3.Load(0, &fraDetail, "编码依据");
  for (PQEDIT* shown : {&txtGlide, &txtPreCode, &txtLen}) {
    shown->SetLocked(true);
    shown->SetBackColor(kColorButtonFace);
  }
  txtCode.SetMaxLength(50);
  txtContent.SetVisible(false);

  // Runs after every control exists, so each edit box on every tab refuses the same characters.
  for (Control* c : Controls()) {
    if (auto* box = dynamic_cast<PQEDIT*>(c)) box->SetExcludedChars(kEditExcludedChars);
  }

  LayOut();
}

frmSetupWindow::~frmSetupWindow() = default;

void frmSetupWindow::LayOut() {
  QDialog* dlg = dialog();
  dlg->setObjectName("frmSetup");
  dlg->setModal(true);
  // Opens at 880 by 620 pixels and cannot be made smaller than 760 by 560; the size grip lets the
  // user make it larger.
  dlg->resize(880, 620);
  dlg->setMinimumSize(760, 560);
  dlg->setSizeGripEnabled(true);

  auto* outer = new QVBoxLayout(dlg);
  outer->setContentsMargins(0, 0, 0, 10);
  outer->setSpacing(8);
  outer->addWidget(PqFrmCaptionMgr.widget());
  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 0, 10, 0);
  body->setSpacing(10);
  body->addWidget(SSTab1.widget(), 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdHelp.widget());
  buttons->addWidget(cmdOK.widget());
  for (PqCommandButton* b : {&cmdHelp, &cmdOK}) b->widget()->setMinimumWidth(96);
  body->addLayout(buttons);
  outer->addLayout(body, 1);

  // Gives a tab page a row: its tree on the left, 220 to 300 pixels wide with no stretch, and the
  // given column on the right taking all remaining width.
  auto treeBeside = [](QWidget* page, QWidget* tree, QLayout* right) {
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);
    tree->setMinimumWidth(220);
    tree->setMaximumWidth(300);
    row->addWidget(tree, 0);
    row->addLayout(right, 1);
  };

  // ---- tab 0 ----
  {
    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    auto* toolRow = new QHBoxLayout(picTool.widget());
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->addWidget(tblMain.widget());
    toolRow->addStretch(1);
    right->addWidget(picTool.widget());

    // Columns: 0 captions, 1 content combos, 2 length boxes, 3 rule combos or rule boxes. Rows: 0
    // headers, 1 to 3 the prefix slots, 4 a divider, 5 the serial slot, 6 the start value, 7 the
    // check boxes.
    auto* grid = new QGridLayout(fraSetup.ClientWidget());
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->setContentsMargins(12, 14, 12, 12);
    grid->addWidget(Label16.widget(), 0, 0);
    grid->addWidget(Label15[1].widget(), 0, 2);
    grid->addWidget(Label15[2].widget(), 0, 3);
    for (int k = 0; k < 3; ++k) {
      const auto i = static_cast<std::int16_t>(k);
      grid->addWidget(lbl[i].widget(), k + 1, 0);
      grid->addWidget(comboxPrefix[i].widget(), k + 1, 1);
      grid->addWidget(txtSize[i].widget(), k + 1, 2);
      grid->addWidget(comboxPrefixRule[i].widget(), k + 1, 3);
      // The rule box and the rule combo share one cell, and one of them shows at a time.
      grid->addWidget(txtRule[i].widget(), k + 1, 3);
      KeepPlace(comboxPrefixRule[i]);
    }
    auto* line = Frame1.widget();
    line->setFixedHeight(2);
    // The frame becomes a 2-pixel divider: its border is replaced by a single top line in the
    // palette's mid colour.
    line->setStyleSheet("QGroupBox { border: none; border-top: 1px solid palette(mid); margin: 0; }");
    grid->addWidget(line, 4, 0, 1, 4);
    grid->addWidget(lbl[3].widget(), 5, 0);
    grid->addWidget(ComboxSerialNumber.widget(), 5, 1);
    grid->addWidget(txtSize[3].widget(), 5, 2);
    grid->addWidget(comboxSerialNumberRule.widget(), 5, 3);
    grid->addWidget(txtRule[3].widget(), 5, 3);
    KeepPlace(comboxSerialNumberRule);
    grid->addWidget(Label17[1].widget(), 6, 0);
    grid->addWidget(txtStart.widget(), 6, 1);
    auto* options = new QHBoxLayout;
    options->setSpacing(18);
    options->addWidget(chkAllowHand.widget());
    options->addWidget(chkRepeatRedo.widget());
    options->addWidget(chkRdflag.widget());
    options->addStretch(1);
    grid->addLayout(options, 7, 0, 1, 4);
    // Columns 1 and 3 share the spare width equally; the length column keeps the fixed 52 pixels
    // set below.
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 3);
    for (auto& [k, box] : txtSize) box->widget()->setFixedWidth(52);
    right->addWidget(fraSetup.widget());

    auto* preview = new QGridLayout(fraPreview.ClientWidget());
    preview->setContentsMargins(12, 14, 12, 12);
    preview->setHorizontalSpacing(6);
    preview->setVerticalSpacing(8);
    preview->addWidget(Label3[1].widget(), 0, 0);
    auto* parts = new QHBoxLayout;
    parts->setSpacing(6);
    // Stretch 1 on each of the four parts splits the row's width evenly between them, while the
    // plus signs keep their natural size.
    parts->addWidget(txtCompose[0].widget(), 1);
    parts->addWidget(lblAdd[3].widget());
    parts->addWidget(txtCompose[1].widget(), 1);
    parts->addWidget(lblAdd[0].widget());
    parts->addWidget(txtCompose[2].widget(), 1);
    parts->addWidget(lblAdd[4].widget());
    parts->addWidget(txtCompose[3].widget(), 1);
    preview->addLayout(parts, 0, 1);
    preview->addWidget(Label7.widget(), 1, 0);
    preview->addWidget(txtPreview.widget(), 1, 1);
    right->addWidget(fraPreview.widget());
    right->addStretch(1);
    treeBeside(SSTab1.Page(0), tvwSetup.widget(), right);
  }

  // ---- tab 1 ----
  {
    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    // The list takes the spare height; the detail box sits below it at its natural height.
    right->addWidget(lvwBP.widget(), 1);
    auto* grid = new QGridLayout(fraDetail.ClientWidget());
    grid->setContentsMargins(12, 14, 12, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(Label3[0].widget(), 0, 0);
    grid->addWidget(txtGlide.widget(), 0, 1);
    grid->addWidget(Label4.widget(), 0, 2);
    grid->addWidget(txtPreCode.widget(), 0, 3);
    grid->addWidget(Label6.widget(), 1, 0);
    grid->addWidget(txtCode.widget(), 1, 1);
    grid->addWidget(Label5.widget(), 1, 2);
    grid->addWidget(txtLen.widget(), 1, 3);
    // txtContent shares row 2 with the action row that spans all four columns; it is hidden again
    // once the layouts are done.
    grid->addWidget(txtContent.widget(), 2, 0);
    auto* actions = new QHBoxLayout;
    // A layout inside a grid whose two spacings differ inherits none.
    actions->setSpacing(grid->horizontalSpacing());
    actions->addStretch(1);
    actions->addWidget(cmdReset.widget());
    actions->addWidget(cmdSave.widget());
    grid->addLayout(actions, 2, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    right->addWidget(fraDetail.widget());
    treeBeside(SSTab1.Page(1), tvwPrefix.widget(), right);
  }

  // ---- tab 2 ----
  {
    auto* right = new QVBoxLayout;
    right->addWidget(lvwNumber.widget(), 1);
    treeBeside(SSTab1.Page(2), tvwNumber.widget(), right);
  }

  // Hidden controls stay hidden once the layouts have taken them in.
  for (auto& [k, box] : txtRule) box->SetVisible(false);
  txtContent.SetVisible(false);

  SetTabOrder();
}

void frmSetupWindow::SetTabOrder() {
  // Boxes that only show a value are no Tab stops; a click still puts the caret in them
  // for copying.
  for (auto& [k, part] : txtCompose) part->widget()->setFocusPolicy(Qt::ClickFocus);
  for (PQEDIT* shown : {&txtPreview, &txtGlide, &txtPreCode, &txtLen}) shown->widget()->setFocusPolicy(Qt::ClickFocus);

  // As laid out: the tabs, then each tab's tree and what lies right of it, left to right
  // and top to bottom, then the buttons below. Controls of the tabs not shown, hidden and
  // disabled controls are passed over.
  std::vector<QWidget*> chain = {SSTab1.tabWidget()->tabBar(), tvwSetup.widget()};
  for (std::int16_t k = 0; k < 3; ++k) {
    // Each prefix row adds its content combo, length box, rule combo and rule box, left to right
    // as they sit on the grid.
    for (Control* c : std::initializer_list<Control*>{&comboxPrefix[k], &txtSize[k], &comboxPrefixRule[k], &txtRule[k]})
      chain.push_back(c->widget());
  }
  for (Control* c : std::initializer_list<Control*>{&ComboxSerialNumber, &txtSize[3], &comboxSerialNumberRule,
                                                    &txtRule[3], &txtStart, &chkAllowHand, &chkRepeatRedo,
                                                    &chkRdflag, &tvwPrefix, &lvwBP, &txtCode, &cmdReset, &cmdSave,
                                                    &tvwNumber, &lvwNumber, &cmdHelp, &cmdOK})
    chain.push_back(c->widget());
  // Each setTabOrder call links one pair, so one walk over the list chains everything in order:
  // tab bar, tvwSetup, the first slot's combo, and so on up to cmdOK.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
  // The dialog opens with the bill types.
  tvwSetup.widget()->setFocus(Qt::OtherFocusReason);
}
