// frmSetup: the rule editor, one modal dialog per thread in which an administrator sets
// the numbering rule of each bill type, keeps the contrapose codes of the prefix kinds
// and corrects serial counters.
//
// The object lives as long as the thread's module state. Its window is made anew on
// every showing (Form_Load runs each time) and destroyed when the dialog unloads; the
// object's fields outlive the window, and loading does not reset them.
//
// The object itself holds no Qt object while no window is loaded, so it may be made on
// a thread without a Qt application; showing it needs one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/SingleCollection.h"
#include "engine/clsBillNumber.h"
#include "platform/com/variant.h"

class frmSetupWindow;
class KeyedCollection;
namespace pqui {
class Button;
class ColumnHeader;
class Control;
class ListItem;
class Node;
class PqComboBox;
class PqTreeView;
}  // namespace pqui
namespace pqdb {
class Recordset;
}  // namespace pqdb

class frmSetup {
 public:
  frmSetup();
  ~frmSetup();
  frmSetup(const frmSetup&) = delete;
  frmSetup& operator=(const frmSetup&) = delete;

  // ---- the dialog's public operations, in order ----
  // The card number the contrapose pane is limited to ("" for every bill type).
  std::string strBillName;
  // The account database every recordset and connection of the editor uses.
  std::string strConnect;
  bool UpdateData(bool bSaveAndValidate = false);
  std::string GetRule(const std::string& sKey, pqui::PqComboBox& obj);
  void SetRule(const std::string& sKey, pqui::PqComboBox& obj, const pqcom::Variant& svalue);
  void InitComboBox();
  bool RepeatCheck(std::string& strMsg);
  bool UpdatePrefixS(const std::string& sName);
  // The hourglass pointer when bWait, else the normal one.
  void WaitProcess(bool bWait);
  void SetTitle(pqui::PqTreeView& obj, bool bModify);
  void PreViewBillNumber();

  // ---- showing ----
  // Loads the dialog (Form_Load) and shows it modally; returns when it has unloaded.
  // Both showings are refused (error 400) while the dialog is shown: a new load would
  // destroy the window in use.
  void ShowModal();
  // Loads the dialog and shows it without waiting (tests and hosts that drive it).
  void Show();
  // True while a window of the dialog is loaded and on the screen.
  bool IsShown() const;
  // Asks the dialog to unload, as its exit button does; false when it stays open.
  bool Unload();
  bool IsLoaded() const { return window_ != nullptr && loaded_; }
  // The controls of the loaded window; nullptr while none is loaded.
  frmSetupWindow* window() const { return window_.get(); }
  // Destroys the window without asking (the Qt application is going away); the
  // object's fields stay. A window that goes without its unload ends edit mode all the
  // same: the edit task "AS034M" is given back and bModify is False for the next showing.
  void ReleaseWindow();

 private:
  // ---- lifecycle and shell ----
  void Load();
  void Wire();
  void Form_Load();
  void Form_Terminate();
  void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode);
  void cmdOK_Click();
  void cmdHelp_Click();
  void InitCaptions();
  void EnableContainerControls(pqui::Control& container, bool enabled);

  // ---- bill-type trees ----
  bool LoadStartedSubsystems();
  bool IsSubsystemStarted(const std::string& codeList) const;
  static void ResolveBillSubsystem(std::string& codeList, const std::string& cardNumber);
  static std::string GetBillTypeSelectSql();
  static std::string GetBillTypeSql(bool commerce);
  void LoadBillTypeTree();
  void LoadBillTypeNodes(pqui::PqTreeView& tree, pqui::Node& node);
  static bool FirstChildTextIs(const pqui::Node& node, const std::string& text);
  static void RemoveChildNodesByText(pqui::PqTreeView& tree, pqui::Node& node, const std::string& text);
  static bool AddCollectionItem(KeyedCollection& collection, const pqcom::Variant& item,
                                const std::string& key = {});
  static bool GetCollectionItem(const KeyedCollection& collection, pqcom::Variant& value,
                                const std::string& key);
  void tvwSetup_Expand(pqui::Node& node);
  void tvwNumber_Expand(pqui::Node& node);

  // ---- built with the panes that use them ----
  void LoadPrefixObjectTree();

  // ---- rule pane: data exchange, row editing, length fields and preview ----
  void WireRuleData();
  bool LoadSingles(const std::string& strBillName);
  std::string GetContentCode(const std::string& sText) const;
  std::string GetContentCaption(const std::string& sCode) const;
  void comboxPrefix_Click(std::int16_t Index);
  void comboxPrefixRule_Click(std::int16_t Index);
  void ComboxSerialNumber_Click();
  void chkAllowHand_Click();
  void chkRepeatRedo_Click();
  void FillDateRuleParts(const std::string& sRule, pqui::PqComboBox& obj);
  void SetControlEnabled(pqui::Control& obj, bool bEnabled);
  void SetRuleEditable(bool bEditable);
  void PreviewMask();
  void txtSize_Change(std::int16_t Index);
  void txtSize_LostFocus(std::int16_t Index);
  friend class RuleDataProbe;
  friend class RuleRowProbe;
  friend class PreviewProbe;

  // ---- rule pane: edit mode, save checks and contrapose-code generation ----
  // One prefix slot of a stored rule, as RepeatCheck weighs it.
  struct PrefixDef {
    std::string cContent;
    std::int32_t iLen = 0;
    std::string cRule;
  };
  void WireEditMode();
  void tvwSetup_NodeClick(pqui::Node& Node);
  void tblMain_ButtonClick(pqui::Button& Button);
  void SSTab1_Click(std::int16_t PreviousTab);
  void ApplyEditedPrefixLen(PrefixDef& def);
  // A move in tvwSetup to another bill type while a rule is being edited: asks whether to
  // save first. True when the move goes on (the rule was stored, or the edit dropped);
  // false when the edit stays, the tree's selection back on the edited bill type. stored,
  // when given, tells whether the rule was stored.
  bool AskBeforeLeavingEdit(bool* stored = nullptr);
  // Shows the edit of the open bill type again after the tree moved away from it: its
  // node selected, the edit's buttons and the edit's title.
  void ResumeEdit();
  // Ends edit mode for a window that went without its unload (Form_QueryUnload never
  // ran): gives the edit task back when edit mode held it.
  void EndEditWithoutUnload();
  // What the rule pane's controls show, one text per control, to tell an edit that changed
  // something from one that did not.
  std::vector<std::string> RulePaneState() const;
  // Inserts the missing contrapose codes of a kind of type 0, 1 or 6 with default codes of
  // the given length; records the failure's error number when it cannot choose the codes.
  void FillContrapose(clsSingle& kind, const std::string& sLen, const std::string& sDbPrefix);
  // The default contrapose code: the code zero-filled or cut from the left to sLen bytes.
  static std::string MakeContraposeCode(const std::string& sCode, const std::string& sLen);
  // The length text the first bill type using the kind gives its slot; "" for none, and
  // "" with the error number recorded on a failure.
  std::string GetPrefixLen(const std::string& cContent);
  // Whether any bill type uses the kind in a prefix slot; raises a failed read.
  bool IsPrefixUsed(const std::string& cContent);
  // The code column of an archive-class table ("" for any other table).
  static std::string GetClassCodeField(const std::string& sTableName);
  friend class EditModeProbe;

  // ---- contrapose-code pane ----
  void WireContrapose();
  void tvwPrefix_NodeClick(pqui::Node& Node);
  // The code of the first prefix kind with this caption over this archive table; "" for
  // none and on any failure.
  std::string FindContentByCaption(const std::string& sCaption, const std::string& sArch);
  void FillContraposeList(pqdb::Recordset& rs, clsSingle& objSingle);
  // The width of the first iLevel levels of a coding rule (one digit per level); 0 for a
  // level below 1 or beyond the rule. Raises error 13 for a width that is no digit.
  static std::int32_t GetGradeLength(const std::string& strRule, std::int32_t iLevel);
  void lvwBP_ItemClick(pqui::ListItem& Item);
  void lvwBP_ColumnClick(pqui::ColumnHeader& ColumnHeader);
  void txtCode_Change();
  void cmdSave_Click();
  void cmdReset_Click();
  friend class ContraposeProbe;

  // ---- number history ----
  void WireHistory();
  void tvwNumber_NodeClick(pqui::Node& Node);
  void lvwNumber_ColumnClick(pqui::ColumnHeader& ColumnHeader);
  void lvwNumber_ItemClick(pqui::ListItem& Item);

  // ---- private fields, in order ----
  pqcom::ComPtr<clsBillNumber> clsBill;
  std::unique_ptr<SingleCollection> colSingle;
  bool bModify = false;
  std::string strStartedSys;
  bool bCommerce = false;

  std::unique_ptr<frmSetupWindow> window_;
  bool loaded_ = false;
  // Key of the tvwSetup node whose bill type the rule pane shows ("" for none).
  std::string openBillKey_;
  // True while the question before leaving an edit (and the save it may start) runs:
  // the tree's moves meanwhile open nothing and ask nothing.
  bool askingToLeave_ = false;
  // The rule pane as the edit in progress began (RulePaneState).
  std::vector<std::string> editStart_;

  friend class frmSetupTest;
};
