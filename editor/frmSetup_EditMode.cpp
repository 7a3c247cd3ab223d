// The edit cycle of the rule pane: opening a bill type, the toolbar, the host's edit task
// "AS034M", the checks before a rule is stored, leaving an edit for another bill type or
// closing during one, and the title.
//
// An edit is never dropped unasked: the tree's moves come from the mouse and the keyboard
// alike (an arrow key opens the next bill type), so a move to another bill type during an
// edit asks, as the close does, whether to save first; Cancel keeps the edit and puts the
// tree back on the edited bill type. Esc, the discard button's key, asks the same when the
// edit changed something; the button clicked discards at once.
//
// The edit task is the only guard against two administrators editing rules at once; the
// host decides whether a claim is granted. Releasing it never reports: its answer is not
// used, a failing release goes unnoticed, and releasing a task that is not held is
// harmless.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <QDialog>
#include <QWidget>

#include "editor/frmSetup.h"
#include "editor/CounterNumberInput.h"
#include "editor/EditorSteps.h"
#include "editor/frmSetupWindow.h"
#include "engine/ModGolbal.h"
#include "engine/ModuleState.h"
#include "platform/db/connection.h"
#include "platform/controls/MessageBox.h"
#include "platform/text/blanks.h"

using pqcom::Variant;

namespace {

constexpr const char* kEditTask = "AS034M";
constexpr const char* kToolKeys[] = {"modify", "cancle", "preview", "save"};
// A rule's code may hold at most this many characters, prefixes and serial together.
constexpr std::int64_t kMaxCodeLength = 30;
constexpr std::int32_t kMaxSerialLength = 20;
// Below this serial length the administrator is warned how few serials remain.
constexpr std::int32_t kShortSerialLength = 4;

std::string DescriptionOf(const std::exception& e) {
  if (const auto* com = dynamic_cast<const pqcom::ComError*>(&e)) return com->text();
  return e.what();
}

// Claims the edit task. A claim that cannot be made (no login object, a failing call, a
// Null answer) counts as refused.
bool ClaimEditTask() {
  pqcom::IDispatch* login = Module().gLogin.get();
  if (!login) return false;
  try {
    const Variant answer =
        pqcom::CallMethod(login, "TaskExec", {Variant(kEditTask), Variant(std::int16_t{-1})});
    return !answer.IsNull() && answer.ToBool();
  } catch (...) {
    return false;
  }
}

void ReleaseEditTask() {
  pqcom::IDispatch* login = Module().gLogin.get();
  if (!login) return;
  Step([&] { pqcom::CallMethod(login, "TaskExec", {Variant(kEditTask), Variant(std::int16_t{0})}); });
}

// Shows a check's refusal; a message that cannot be shown still refuses.
void Refuse(const std::string& key, const std::vector<Variant>& args, std::int32_t buttons,
            const std::string& titleKey) {
  Step([&] {
    const std::string text = args.empty() ? GetResString(key) : GetResStringFmt(key, args);
    ShowMsg(text, buttons, GetResString(titleKey), std::string(), 0);
  });
}

// Equal kind codes without regard to ASCII letter case; other bytes compare exactly.
bool SameCodeAnyCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// 10 to the power |n|, minus 1, in decimal: |n| nines.
std::string AllNines(std::int32_t n) {
  const std::int64_t digits = n < 0 ? -static_cast<std::int64_t>(n) : n;
  // Beyond a double's range the original arithmetic overflows.
  if (digits > 308) throw pqcom::ComError(pqcom::err::kOverflow, "Overflow");
  return std::string(static_cast<std::size_t>(digits), '9');
}

// Whether the keyboard's focus is in the rule pane.
bool FocusInRulePane(const frmSetupWindow& w) {
  const QWidget* focus = w.dialog()->focusWidget();
  return focus && w.fraSetup.widget()->isAncestorOf(focus);
}

// Turning the rule pane read-only takes the focus from it. The keyboard goes on from the
// bill types, where the next action starts, rather than from the control Qt finds next
// (the help button).
void FocusBackToBillTypes(frmSetupWindow& w, bool wasInRulePane) {
  if (wasInRulePane) w.tvwSetup.widget()->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void frmSetup::WireEditMode() {
  frmSetupWindow& w = *window_;
  // A new window shows no bill type yet.
  openBillKey_.clear();
  askingToLeave_ = false;
  w.tvwSetup.NodeClick = [this](pqui::Node& node) { tvwSetup_NodeClick(node); };
  w.tblMain.ButtonClick = [this](pqui::Button& button) { tblMain_ButtonClick(button); };
  w.SSTab1.Click = [this](std::int16_t previousTab) { SSTab1_Click(previousTab); };
}

// ---- opening a bill type ----

void frmSetup::tvwSetup_NodeClick(pqui::Node& Node) {
  // The tree moved while the question before leaving an edit is open (or its save runs):
  // the question's answer decides where the tree ends up.
  if (askingToLeave_) return;
  // Any failure ends the click quietly; what was done stays done.
  try {
    frmSetupWindow& w = *window_;
    const std::string title = GetResString("Jx.AA.VCHBILL.020");
    if (Node.Children() > 0) {
      // A subsystem or the root: no bill type to act on, but an edit in progress keeps
      // its task and its controls.
      w.PqFrmCaptionMgr.SetCaption(title);
      PreViewBillNumber();
      for (const char* key : kToolKeys) w.tblMain.Buttons(key).SetEnabled(false);
      return;
    }
    if (bModify) {
      // The bill type being edited, reached again (after a subsystem node): the edit goes
      // on. Another bill type: the edit is stored or dropped only as the user answers.
      if (Node.Key() == openBillKey_) return ResumeEdit();
      const std::string key = Node.Key();
      if (!AskBeforeLeavingEdit()) return;
      // The question was modal: find the node again rather than trust the reference.
      if (!key.empty()) return tvwSetup_NodeClick(w.tvwSetup.Item(key));
    }
    w.PqFrmCaptionMgr.SetCaption(title + " -[" + Node.Text() + "]");
    // Edit mode is over here: nothing edited, or stored, or dropped as answered.
    ReleaseEditTask();
    bModify = false;
    w.tblMain.Buttons("modify").SetEnabled(true);
    w.tblMain.Buttons("preview").SetEnabled(true);
    w.tblMain.Buttons("cancle").SetEnabled(false);
    w.tblMain.Buttons("save").SetEnabled(false);
    // A node without a key opens the empty card number, which the engine refuses to store.
    const std::string cardNumber = Node.Key().empty() ? std::string() : Node.Key().substr(1);
    openBillKey_ = Node.Key();
    LoadSingles(cardNumber);
    InitComboBox();
    clsBill = pqcom::MakeObject<clsBillNumber>();
    clsBill->Initlize(strConnect, cardNumber);
    UpdateData(true);
    PreViewBillNumber();
    EnableContainerControls(w.fraSetup, false);
  } catch (...) {
  }
}

bool frmSetup::AskBeforeLeavingEdit(bool* stored) {
  frmSetupWindow& w = *window_;
  struct Asking {
    bool& flag;
    explicit Asking(bool& f) : flag(f) { flag = true; }
    ~Asking() { flag = false; }
  } asking{askingToLeave_};

  // The question of the close, with Cancel to stay. A question that cannot be asked
  // keeps the edit: nothing is dropped unasked.
  std::int32_t answer = pqui::kAnswerCancel;
  Step([&] {
    answer = ShowMsg(GetResString("Jx.AA.VCHBILL.009"), pqui::kMsgQuestionYesNoCancel,
                     GetResString("Jx.AA.VCHBILL.007"), std::string(), 0);
  });
  if (answer == pqui::kAnswerYes) {
    // The save and its checks; a refusal (or No to the short-serial question) keeps the
    // edit, and the tree goes back to it.
    Step([&] { tblMain_ButtonClick(w.tblMain.Buttons("save")); });
    if (!bModify) {
      if (stored) *stored = true;
      return true;
    }
  } else if (answer == pqui::kAnswerNo) {
    // Dropped: the bill type that opens next releases the task, as a cancel does.
    bModify = false;
    return true;
  }
  ResumeEdit();
  return false;
}

void frmSetup::ResumeEdit() {
  frmSetupWindow& w = *window_;
  // Setting the selection from code raises no click: nothing is opened or asked again.
  Step([&] { w.tvwSetup.SetSelectedItem(&w.tvwSetup.Item(openBillKey_)); });
  Step([&] { w.tblMain.Buttons("modify").SetEnabled(false); });
  Step([&] { w.tblMain.Buttons("cancle").SetEnabled(true); });
  Step([&] { w.tblMain.Buttons("preview").SetEnabled(true); });
  Step([&] { w.tblMain.Buttons("save").SetEnabled(true); });
  Step([&] { SetTitle(w.tvwSetup, true); });
}

// ---- toolbar ----

void frmSetup::tblMain_ButtonClick(pqui::Button& Button) {
  frmSetupWindow& w = *window_;
  const std::string& key = Button.Key();

  if (key == "modify") {
    if (!ClaimEditTask()) {
      if (pqcom::IDispatch* login = Module().gLogin.get()) {
        Step([&] {
          const std::string reason = pqcom::GetProperty(login, "ShareString").ToText();
          ShowMsg(reason, pqui::kMsgInformation, GetResString("Jx.AA.VCHBILL.007"), std::string(), 0);
        });
      }
      return;
    }
    bModify = true;
    Step([&] { w.tblMain.Buttons("modify").SetEnabled(false); });
    Step([&] { w.tblMain.Buttons("save").SetEnabled(true); });
    Step([&] { w.tblMain.Buttons("cancle").SetEnabled(true); });
    Step([&] { SetTitle(w.tvwSetup, true); });
    Step([&] {
      if (w.chkAllowHand.Value() == 0) {
        SetRuleEditable(true);
      } else {
        // Fully manual numbering: only the two option boxes can be changed.
        Step([&] { w.chkAllowHand.SetEnabled(true); });
        Step([&] { w.chkRepeatRedo.SetEnabled(true); });
      }
    });
    Step([&] { SetControlEnabled(w.comboxSerialNumberRule, StrToLng(w.comboxSerialNumberRule.Tag()) == 2); });
    for (std::int16_t k = 0; k < 3; ++k) Step([&] { comboxPrefix_Click(k); });
    Step([&] {
      if (clsBill->iIsRdVoucher != 0) {
        w.chkRdflag.SetEnabled(true);
      } else {
        Step([&] { w.chkRdflag.SetValue(0); });
        Step([&] { w.chkRdflag.SetEnabled(false); });
      }
    });
    // The kind handlers above set defaults; the stored rule goes over them.
    Step([&] { UpdateData(true); });
    editStart_ = RulePaneState();
    return;
  }

  if (key == "cancle") {
    // Esc is pressed easily (to close a drop-down, twice): an edit that changed something
    // is not dropped on it unasked. It asks as a move to another bill type does; Cancel
    // keeps the edit. The button itself, a click on "discard", drops at once.
    if (Button.ClickedByKey() && bModify && RulePaneState() != editStart_) {
      bool stored = false;
      // Kept, or stored: the store has ended the edit itself.
      if (!AskBeforeLeavingEdit(&stored) || stored) return;
    }
    // Before the stored rule goes back into the pane: a fully manual one locks it.
    const bool focusInPane = FocusInRulePane(w);
    bModify = false;
    ReleaseEditTask();
    Step([&] { w.tblMain.Buttons("modify").SetEnabled(true); });
    Step([&] { w.tblMain.Buttons("save").SetEnabled(false); });
    Step([&] { w.tblMain.Buttons("cancle").SetEnabled(false); });
    Step([&] { SetTitle(w.tvwSetup, false); });
    // The engine object holds the rule as loaded or as last stored.
    Step([&] { UpdateData(true); });
    Step([&] { SetRuleEditable(false); });
    FocusBackToBillTypes(w, focusInPane);
    return;
  }

  if (key == "preview") {
    Step([&] { PreViewBillNumber(); });
    Step([&] { PreviewMask(); });
    return;
  }

  if (key != "save") return;

  // The checks, in order; the first refusal keeps the edit as it is.
  std::int32_t len[4] = {0, 0, 0, 0};
  std::int64_t total = 0;
  for (std::int16_t k = 0; k < 4; ++k) {
    Step([&] { len[k] = StrToLng(w.txtSize[k].Text()); });
    total += len[k];
  }
  for (std::int16_t k = 0; k < 3; ++k) {
    bool constantMismatch = false;
    Step([&] {
      constantMismatch = StrToLng(w.comboxPrefixRule[k].Tag()) == 5 && w.txtRule[k].Visible() &&
                         len[k] != GetByteLen(w.txtRule[k].Text());
    });
    if (constantMismatch) {
      return Refuse("Jx.AA.VCHBILL.010", {Variant(std::to_string(k + 1))}, pqui::kMsgCritical,
                    "Jx.AA.VCHBILL.003");
    }
    bool remoteMismatch = false;
    Step([&] { remoteMismatch = pqtext::TrimBlanks(w.comboxPrefix[k].Text()) == "远程号" && len[k] != 2; });
    if (remoteMismatch) return Refuse("Jx.AA.VCHBILL.011", {}, pqui::kMsgInformation, "Jx.AA.VCHBILL.007");
  }
  if (total > kMaxCodeLength) return Refuse("Jx.AA.VCHBILL.012", {}, pqui::kMsgCritical, "Jx.AA.VCHBILL.003");
  for (std::int16_t k = 0; k < 3; ++k) {
    std::string kind, caption;
    Step([&] { kind = w.comboxPrefix[k].Text(); });
    Step([&] { caption = w.lbl[k].Caption(); });
    // A negative length is no length either: the engine could not fill the slot.
    if (!kind.empty() && len[k] <= 0)
      return Refuse("Jx.AA.VCHBILL.013", {Variant(caption)}, pqui::kMsgCritical, "Jx.AA.VCHBILL.003");
    if (kind.empty() && len[k] != 0)
      return Refuse("Jx.AA.VCHBILL.014", {Variant(caption)}, pqui::kMsgCritical, "Jx.AA.VCHBILL.003");
  }
  const std::int32_t n = len[3];
  if (n <= 0) return Refuse("Jx.AA.VCHBILL.015", {}, pqui::kMsgCritical, "Jx.AA.VCHBILL.003");
  if (n > kMaxSerialLength) return Refuse("Jx.AA.VCHBILL.016", {}, pqui::kMsgCritical, "Jx.AA.VCHBILL.003");
  // A start value the counter could not go on from, or wider than the serial, would make
  // every request of a new counter key fail.
  NumberRefusal startRefusal;
  Step([&] { startRefusal = StartValueRefusal(w.txtStart.Text(), n); });
  if (startRefusal) return Refuse(startRefusal.key, startRefusal.args, pqui::kMsgCritical, "Jx.AA.VCHBILL.003");
  bool fullyManual = false;
  Step([&] { fullyManual = w.chkAllowHand.Value() == 1; });
  if (n < kShortSerialLength && !fullyManual) {
    // A question that cannot be asked gives no No: the store goes on.
    std::int32_t answer = 0;
    Step([&] {
      const std::string text =
          GetResStringFmt("Jx.AA.VCHBILL.017", {Variant(ZeroPadLeft("1", n)), Variant(AllNines(n))});
      answer = ShowMsg(text, pqui::kMsgInformationYesNo, GetResString("Jx.AA.VCHBILL.018"), std::string(), 0);
    });
    if (answer == pqui::kAnswerNo) return;
  }
  std::string tooLong;
  if (RepeatCheck(tooLong))
    return Refuse("Jx.AA.VCHBILL.019", {Variant(tooLong)}, pqui::kMsgCritical, "Jx.AA.VCHBILL.003");

  // Edit mode ends only once the engine has stored the rule. A store it could not make (a
  // locked, read-only or vanished account) keeps the edit, its task and its title mark,
  // so that the close and the move to another bill type stay where they are too.
  Step([&] { UpdateData(false); });
  bool stored = false;
  Step([&] { stored = clsBill->Save(); });
  if (!stored) return Refuse("Jx.AA.VCHBILL.029", {}, pqui::kMsgCritical, "Jx.AA.VCHBILL.003");
  bModify = false;
  Step([&] { w.tblMain.Buttons("save").SetEnabled(false); });
  Step([&] { w.tblMain.Buttons("cancle").SetEnabled(false); });
  Step([&] { w.tblMain.Buttons("modify").SetEnabled(true); });
  Step([&] { SetTitle(w.tvwSetup, false); });
  for (std::int16_t k = 0; k < 3; ++k) {
    Step([&] {
      const std::string kind = w.comboxPrefix[k].Text();
      if (!pqtext::TrimBlanks(kind).empty()) UpdatePrefixS(kind);
    });
  }
  const bool focusInPane = FocusInRulePane(w);
  Step([&] { SetRuleEditable(false); });
  FocusBackToBillTypes(w, focusInPane);
  ReleaseEditTask();
}

// ---- the 30-character check over all bill types ----

bool frmSetup::RepeatCheck(std::string& strMsg) {
  try {
    pqdb::Recordset rs;
    {
      auto cn = pqdb::Connection::Open(strConnect);
      rs = cn->Query("Select * from vouchernumber");
    }
    for (; !rs.IsEOF(); rs.MoveNext()) {
      strMsg = NullToStr(rs.Field("CardName"));
      std::int64_t total = NullToLng(rs.Field("GlideLen"));
      for (const char* slot : {"Prefix1", "Prefix2", "Prefix3"}) {
        const std::string name(slot);
        PrefixDef def{NullToStr(rs.Field(name)), NullToLng(rs.Field(name + "Len")),
                      NullToStr(rs.Field(name + "Rule"))};
        ApplyEditedPrefixLen(def);
        total += def.iLen;
      }
      if (total > kMaxCodeLength) return true;
    }
    return false;
  } catch (const std::exception& e) {
    Step([&] { ShowMsg(DescriptionOf(e), pqui::kMsgOK, std::string(), std::string(), 0); });
    return false;
  }
}

void frmSetup::ApplyEditedPrefixLen(PrefixDef& def) {
  if (!window_) throw pqcom::ComError(pqcom::err::kObjectNotSet, "Object variable not set");
  frmSetupWindow& w = *window_;
  // Kinds match by code, whatever slot holds them; when several slots match, the last wins.
  // Codes match whatever their letter case, as the store's propagation of the lengths to
  // the other bill types does (the rule table compares text without regard to case).
  for (std::int16_t k = 0; k < 3; ++k) {
    if (SameCodeAnyCase(GetContentCode(w.comboxPrefix[k].Text()), def.cContent))
      def.iLen = StrToLng(w.txtSize[k].Text());
  }
}

// ---- closing ----

void frmSetup::Form_QueryUnload(std::int16_t& Cancel, std::int16_t /*UnloadMode*/) {
  if (bModify && window_) {
    // A question that cannot be asked is not answered Yes: the edit is dropped.
    std::int32_t answer = 0;
    Step([&] {
      answer = ShowMsg(GetResString("Jx.AA.VCHBILL.009"), pqui::kMsgQuestion, GetResString("Jx.AA.VCHBILL.007"),
                       std::string(), 0);
    });
    if (answer == pqui::kAnswerYes) {
      Step([&] { tblMain_ButtonClick(window_->tblMain.Buttons("save")); });
      if (bModify) {
        Cancel = -1;
        return;
      }
    }
  }
  ReleaseEditTask();
  bModify = false;
}

std::vector<std::string> frmSetup::RulePaneState() const {
  std::vector<std::string> state;
  if (!window_) return state;
  for (const pqui::Control* c : window_->Controls()) {
    if (c->Container() != &window_->fraSetup) continue;
    if (const auto* edit = dynamic_cast<const pqui::PQEDIT*>(c)) {
      state.push_back(edit->Text());
    } else if (const auto* list = dynamic_cast<const pqui::PqComboBox*>(c)) {
      state.push_back(std::to_string(list->ListIndex()) + ":" + list->Text());
    } else if (const auto* box = dynamic_cast<const pqui::PqCheckBox*>(c)) {
      state.push_back(std::to_string(box->Value()));
    }
  }
  return state;
}

void frmSetup::EndEditWithoutUnload() {
  if (!bModify) return;
  bModify = false;
  ReleaseEditTask();
}

// ---- title ----

void frmSetup::SetTitle(pqui::PqTreeView& obj, bool modified) {
  if (!window_) throw pqcom::ComError(pqcom::err::kObjectNotSet, "Object variable not set");
  std::string title = GetResString("Jx.AA.VCHBILL.020");
  if (const pqui::Node* node = obj.SelectedItem())
    title += " -[" + node->Text() + (modified ? " *" : "") + "]";
  window_->PqFrmCaptionMgr.SetCaption(title);
}

void frmSetup::SSTab1_Click(std::int16_t /*PreviousTab*/) {
  // The title is only a reminder: a failure leaves the one shown.
  Step([&] {
    frmSetupWindow& w = *window_;
    switch (w.SSTab1.Tab()) {
      case 0:
        SetTitle(w.tvwSetup, !w.tblMain.Buttons("modify").Enabled());
        break;
      case 1:
        SetTitle(w.tvwPrefix, false);
        break;
      case 2:
        SetTitle(w.tvwNumber, false);
        break;
      default:
        break;
    }
  });
}
