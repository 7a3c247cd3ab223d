// The rule editor's window: every control of the dialog under its name, laid out on the
// three tabs. It holds the design state only; frmSetup gives the controls their
// behaviour. A window is made for each showing and destroyed when the dialog unloads.
#pragma once

#include "platform/controls/ControlArray.h"
#include "platform/controls/Form.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/PQEDIT.h"
#include "platform/controls/PictureBox.h"
#include "platform/controls/PqCheckBox.h"
#include "platform/controls/PqComboBox.h"
#include "platform/controls/PqCommandButton.h"
#include "platform/controls/PqFrame.h"
#include "platform/controls/PqFrmCaption.h"
#include "platform/controls/PqLabel.h"
#include "platform/controls/PqListView.h"
#include "platform/controls/PqTreeView.h"
#include "platform/controls/SSTab.h"
#include "platform/controls/Toolbar.h"

class frmSetupWindow : public pqui::Form {
 public:
  frmSetupWindow();
  ~frmSetupWindow() override;

  // Containers come first, so that they outlive what they hold.
  pqui::PqFrmCaption PqFrmCaptionMgr;
  pqui::ImageList ImageList1;  // 16 pictures, 16 x 16: trees (12 to 16) and toolbar
  pqui::ImageList ImageList2;  // 2 pictures, 14 x 14: list header sort marks
  pqui::SSTab SSTab1;
  pqui::PqCommandButton cmdOK;
  pqui::PqCommandButton cmdHelp;

  // ---- tab 0: numbering ----
  pqui::PqTreeView tvwSetup;
  pqui::PictureBox picTool;
  pqui::Toolbar tblMain;
  pqui::PqFrame fraSetup;
  pqui::PqFrame fraPreview;
  pqui::ControlArray<pqui::PqLabel> lbl;
  pqui::ControlArray<pqui::PqLabel> Label15;
  pqui::PqLabel Label16;
  pqui::ControlArray<pqui::PqComboBox> comboxPrefix;
  pqui::ControlArray<pqui::PQEDIT> txtSize;
  pqui::ControlArray<pqui::PqComboBox> comboxPrefixRule;
  pqui::ControlArray<pqui::PQEDIT> txtRule;
  pqui::PqComboBox ComboxSerialNumber;
  pqui::PqComboBox comboxSerialNumberRule;
  pqui::ControlArray<pqui::PqLabel> Label17;
  pqui::PQEDIT txtStart;
  pqui::PqCheckBox chkAllowHand;
  pqui::PqCheckBox chkRepeatRedo;
  pqui::PqCheckBox chkRdflag;
  pqui::PqFrame Frame1;
  pqui::ControlArray<pqui::PqLabel> Label3;  // 1 in fraPreview, 0 in fraDetail
  pqui::ControlArray<pqui::PQEDIT> txtCompose;
  pqui::ControlArray<pqui::PqLabel> lblAdd;
  pqui::PqLabel Label7;
  pqui::PQEDIT txtPreview;

  // ---- tab 1: contrapose codes ----
  pqui::PqTreeView tvwPrefix;
  pqui::PqListView lvwBP;
  pqui::PqFrame fraDetail;
  pqui::PqLabel Label4;
  pqui::PqLabel Label5;
  pqui::PqLabel Label6;
  pqui::PQEDIT txtGlide;
  pqui::PQEDIT txtPreCode;
  pqui::PQEDIT txtCode;
  pqui::PQEDIT txtLen;
  pqui::PQEDIT txtContent;
  pqui::PqCommandButton cmdSave;
  pqui::PqCommandButton cmdReset;

  // ---- tab 2: number history ----
  pqui::PqTreeView tvwNumber;
  pqui::PqListView lvwNumber;

 private:
  void LayOut();
  // Keyboard order of the controls and which take the focus from the Tab key.
  void SetTabOrder();
};
