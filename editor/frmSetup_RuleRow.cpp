// The rule row's handlers: they keep the prefix slots, the serial basis and the options
// consistent while any of them changes, by the user or by code.
//
// The handlers run one another through selections made by code, synchronously and
// re-entrantly. The row's state is the controls themselves; the kind of each slot and of
// the serial basis travels in the Tag of the slot's rule list and of the serial rule list.
// None of them shows a message: a failing step is passed over or ends the handler, as
// each says.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "editor/frmSetup.h"
#include "editor/EditorSteps.h"
#include "editor/frmSetupWindow.h"
#include "engine/ModGolbal.h"
#include "engine/ModuleState.h"
#include "platform/db/connection.h"
#include "platform/text/ansi.h"

using pqcom::Variant;
using pqui::PqComboBox;

namespace {

std::string AsciiUpper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

bool IsEnglishLocale() { return AsciiUpper(Module().gLocaleID) == "EN-US"; }

// The kind's definition in the collection; a failure when it has none.
const clsSingle& KindOf(const SingleCollection* singles, const std::string& code) {
  const clsSingle* kind = singles ? singles->Item(SingleCollection::KeyOf(code)) : nullptr;
  if (!kind) throw pqcom::ComError(5, "No prefix definition for the kind");
  return *kind;
}

// Whether a kind may key the serial counter.
bool MayBeSerialBasis(const clsSingle& kind) { return kind.iPurpose == 2 && kind.iContentType != 5; }

// The length a kind takes when chosen: the one the first bill type using it gives that
// slot, as text; nothing when no bill type uses it.
std::optional<std::string> StoredPrefixLength(const std::string& connect, const std::string& code) {
  pqdb::Recordset rs;
  {
    auto cn = pqdb::Connection::Open(connect);
    rs = cn->Query("SELECT Prefix1, Prefix1Len, Prefix2, Prefix2Len, Prefix3, Prefix3Len "
                   "FROM VoucherNumber WHERE Prefix1 = ? OR Prefix2 = ? OR Prefix3 = ?" +
                       cn->dialect().Limit1(),
                   {Variant(code), Variant(code), Variant(code)});
  }
  if (rs.IsEOF()) return std::nullopt;
  // The database compares without regard to case; the slot is the one that holds the
  // code exactly.
  for (const char* slot : {"Prefix1", "Prefix2", "Prefix3"}) {
    if (NullToStr(rs.Field(slot)) == code) return NullToStr(rs.Field(std::string(slot) + "Len"));
  }
  return std::nullopt;
}

// The coding rule of a class archive's keyword; nothing when no rule row exists.
std::optional<std::string> CodingRule(const std::string& connect, const std::string& keyWord) {
  const char* table = AsciiUpper(keyWord) == "CM_TYPECLASS" ? "CM_GradeDef" : "GradeDef";
  pqdb::Recordset rs;
  {
    auto cn = pqdb::Connection::Open(connect);
    rs = cn->Query(std::string("SELECT CODINGRULE FROM ") + table + " WHERE KEYWORD = ?" +
                       cn->dialect().Limit1(),
                   {Variant(keyWord)});
  }
  if (rs.IsEOF()) return std::nullopt;
  return NullToStr(rs.Field("CODINGRULE"));
}

}  // namespace

// ---- choosing a prefix kind ----

void frmSetup::comboxPrefix_Click(std::int16_t Index) {
  if (!window_) return;
  frmSetupWindow& w = *window_;
  PqComboBox& box = w.comboxPrefix[Index];
  auto& size = w.txtSize[Index];
  PqComboBox& ruleList = w.comboxPrefixRule[Index];

  std::string code;
  Step([&] { code = GetContentCode(box.Text()); });

  Step([&] {
    if (box.Text().empty()) {
      size.SetText("0");
      return;
    }
    size.SetText("1");
    if (const auto stored = StoredPrefixLength(strConnect, code)) size.SetText(*stored);
  });

  // True when the handler ends with the preview refresh, which is also where a failure
  // of the steps that end the handler leads.
  const bool refresh = [&] {
    try {
      const std::string remembered = w.ComboxSerialNumber.Text();
      w.ComboxSerialNumber.Clear();
      w.ComboxSerialNumber.AddItem("");
      ruleList.Clear();
      ruleList.SetVisible(false);
      w.txtRule[Index].SetVisible(false);
      SetControlEnabled(size, true);

      for (std::int16_t k = 0; k < 3; ++k) {
        const std::string shown = w.comboxPrefix[k].Text();
        if (shown.empty()) continue;
        if (MayBeSerialBasis(KindOf(colSingle.get(), GetContentCode(shown)))) w.ComboxSerialNumber.AddItem(shown);
      }

      // The basis stays chosen while it is still offered; otherwise the box has no
      // selection.
      Step([&] { w.ComboxSerialNumber.SetText(remembered); });

      const std::string shown = box.Text();
      if (!shown.empty()) {
        for (std::int16_t k = 0; k < 3; ++k) {
          if (k != Index && w.comboxPrefix[k].Text() == shown) {
            // A kind fills one slot only: this one goes back to empty, which runs this
            // handler again for the empty entry.
            box.SetText("");
            return false;
          }
        }
      }
    } catch (...) {
      return true;
    }

    if (box.Text().empty()) {
      Step([&] { SetControlEnabled(size, false); });
      return false;
    }
    const clsSingle* kind = nullptr;
    Step([&] { kind = &KindOf(colSingle.get(), GetContentCode(box.Text())); });
    Step([&] { ruleList.SetTag(""); });

    try {
      if (!kind) return true;
      switch (kind->iContentType) {
        case 0: {
          ruleList.SetTag("0");
          const auto levels = CodingRule(strConnect, kind->cKeyWord);
          if (!levels) return true;
          const auto count = static_cast<std::int32_t>(pqtext::CharCount(*levels));
          for (std::int32_t n = 1; n <= count; ++n) {
            ruleList.AddItem(GetResStringFmt("Jx.AA.VCHBILL.008", {Variant(n)}));
          }
          ruleList.SetListIndex(0);
          ruleList.SetVisible(true);
          SetControlEnabled(ruleList, true);
          break;
        }
        case 1:
          ruleList.SetTag("1");
          break;
        case 2:
          // The tag comes before the entries: selecting the first runs the rule handler,
          // which must see a date.
          ruleList.SetTag("2");
          ruleList.AddItem(GetResString("Jx.AA.VCHBILL.RULE.YY"));
          ruleList.AddItem(GetResString("Jx.AA.VCHBILL.RULE.YYMM"));
          ruleList.AddItem(GetResString("Jx.AA.VCHBILL.RULE.YYMMDD"));
          ruleList.SetListIndex(0);
          ruleList.SetVisible(true);
          SetControlEnabled(ruleList, true);
          size.SetText("4");
          SetControlEnabled(size, false);
          break;
        case 3:
          ruleList.SetTag("3");
          size.SetText("2");
          SetControlEnabled(size, false);
          break;
        case 4:
          ruleList.SetTag("4");
          break;
        case 5:
          ruleList.SetTag("5");
          w.txtRule[Index].SetVisible(true);
          w.txtRule[Index].SetLocked(false);
          SetControlEnabled(w.txtRule[Index], true);
          break;
        case 7:
          ruleList.SetTag("7");
          size.SetText("2");
          SetControlEnabled(size, false);
          break;
        default:  // 6 (operator) and unknown kinds: no rule, no tag
          break;
      }
    } catch (...) {
    }
    return true;
  }();

  if (!refresh) return;
  PreViewBillNumber();
  PreviewMask();
}

// ---- choosing a slot's rule ----

void frmSetup::comboxPrefixRule_Click(std::int16_t Index) {
  if (!window_) return;
  frmSetupWindow& w = *window_;
  PqComboBox& ruleList = w.comboxPrefixRule[Index];
  const std::string basis = w.ComboxSerialNumber.Text();
  const bool isBasis = !basis.empty() && basis == w.comboxPrefix[Index].Text();
  const std::int32_t kind = StrToLng(ruleList.Tag());

  if (isBasis && kind != 2) {
    // A coding-level basis: the serial rule follows the slot's level.
    Step([&] { w.comboxSerialNumberRule.SetListIndex(ruleList.ListIndex()); });
    return;
  }
  if (kind != 2) return;
  Step([&] {
    static const char* const kDateLengths[] = {"4", "6", "8"};
    const std::int32_t pos = ruleList.ListIndex();
    if (pos >= 0 && pos < 3) w.txtSize[Index].SetText(kDateLengths[pos]);
  });
  if (isBasis) Step([&] { FillDateRuleParts(ruleList.Text(), w.comboxSerialNumberRule); });
}

// ---- choosing the serial basis ----

void frmSetup::ComboxSerialNumber_Click() {
  if (!window_) return;
  frmSetupWindow& w = *window_;
  PqComboBox& serialRule = w.comboxSerialNumberRule;
  try {
    serialRule.Clear();
    serialRule.SetVisible(false);
    SetControlEnabled(w.txtSize[3], true);

    const std::string basis = w.ComboxSerialNumber.Text();
    if (basis.empty() || !colSingle) return;
    const clsSingle* kind = colSingle->Item(SingleCollection::KeyOf(GetContentCode(basis)));
    if (!kind) return;

    const std::int32_t type = kind->iContentType;
    if (type == 1 || type == 3 || type == 4 || type == 5) {
      serialRule.SetTag(std::to_string(type));
      return;
    }
    if (type != 0 && type != 2) return;
    serialRule.SetTag("0");
    std::int16_t slot = -1;
    for (std::int16_t k = 0; k < 3 && slot < 0; ++k) {
      if (w.comboxPrefix[k].Text() == basis) slot = k;
    }
    if (slot < 0) return;
    PqComboBox& slotRule = w.comboxPrefixRule[slot];

    if (type == 2) {
      serialRule.SetTag("2");
      FillDateRuleParts(slotRule.Text(), serialRule);
      // The stored serial rule when it is among the parts; otherwise the first part
      // stays selected.
      Step([&] {
        if (!clsBill) throw pqcom::ComError(pqcom::err::kObjectNotSet);
        if (!clsBill->GlideRule.empty()) serialRule.SetText(clsBill->GlideRule);
      });
      serialRule.SetVisible(true);
      SetControlEnabled(serialRule, true);
      return;
    }
    // A coding-level basis counts per the slot's level; it is not chosen on its own.
    for (std::int32_t i = 0; i < slotRule.ListCount(); ++i) serialRule.AddItem(slotRule.List(i));
    serialRule.SetListIndex(slotRule.ListIndex());
    serialRule.SetVisible(true);
    SetControlEnabled(serialRule, false);
  } catch (...) {
  }
}

void frmSetup::FillDateRuleParts(const std::string& sRule, PqComboBox& obj) {
  obj.Clear();
  const std::size_t chars = pqtext::CharCount(sRule);
  if (!IsEnglishLocale()) {
    std::string_view rest = sRule;
    while (!rest.empty()) {
      const std::string_view one = pqtext::CharPrefix(rest, 1);
      obj.AddItem(std::string(one));
      rest.remove_prefix(one.size());
    }
  } else {
    if (chars >= 4) obj.AddItem("YYYY");
    if (chars >= 6) obj.AddItem("MM");
    if (chars >= 8) obj.AddItem("DD");
  }
  // Fails on an empty list, and the caller gets the failure.
  obj.SetListIndex(0);
}

// ---- enabling ----

void frmSetup::SetControlEnabled(pqui::Control& obj, bool bEnabled) {
  Step([&] { obj.SetEnabled(bEnabled); });
  Step([&] { obj.SetBackColor(bEnabled ? pqui::kColorWhite : pqui::kColorButtonFace); });
}

void frmSetup::SetRuleEditable(bool bEditable) {
  if (!window_) return;
  frmSetupWindow& w = *window_;
  // The window repaints once the whole row has switched.
  Step([&] { w.dialog()->update(); });
  for (pqui::PqCheckBox* option : {&w.chkAllowHand, &w.chkRepeatRedo, &w.chkRdflag}) {
    Step([&] { option->SetEnabled(bEditable); });
  }
  for (pqui::Control* c : std::initializer_list<pqui::Control*>{&w.txtStart, &w.ComboxSerialNumber,
                                                                  &w.comboxSerialNumberRule}) {
    SetControlEnabled(*c, bEditable);
  }
  for (std::int16_t k = 0; k < 4; ++k) {
    Step([&] {
      if (w.txtSize[k].Visible()) SetControlEnabled(w.txtSize[k], bEditable);
    });
    Step([&] {
      if (w.txtRule[k].Visible()) SetControlEnabled(w.txtRule[k], bEditable);
    });
  }
  for (std::int16_t k = 0; k < 3; ++k) {
    Step([&] {
      if (w.comboxPrefix[k].Visible()) SetControlEnabled(w.comboxPrefix[k], bEditable);
    });
    Step([&] {
      if (w.comboxPrefixRule[k].Visible()) SetControlEnabled(w.comboxPrefixRule[k], bEditable);
    });
  }
}

// ---- options ----

void frmSetup::chkAllowHand_Click() {
  if (!window_) return;
  frmSetupWindow& w = *window_;
  // Locking the rule passes the focus on as each control goes read-only, down to the help
  // button. A control of the pane that is usable again at the end (the option box the user
  // is on) gets it back.
  const QPointer<QWidget> focused = w.dialog()->focusWidget();
  struct FocusBack {
    const QPointer<QWidget>& widget;
    const frmSetupWindow& w;
    ~FocusBack() {
      if (widget && widget->isEnabled() && widget->isVisible() && w.fraSetup.widget()->isAncestorOf(widget) &&
          w.dialog()->focusWidget() != widget)
        widget->setFocus(Qt::OtherFocusReason);
    }
  } focusBack{focused, w};
  const bool manual = w.chkAllowHand.Value() != 0;
  if (manual) Step([&] { w.chkRepeatRedo.SetValue(0); });

  auto emptySlots = [&] {
    for (std::int16_t k = 0; k < 3; ++k) Step([&] { w.comboxPrefix[k].SetText(""); });
  };
  if (!manual) {
    SetRuleEditable(true);
    emptySlots();
  } else {
    // Fully manual numbering locks the whole rule; only the option boxes stay usable.
    emptySlots();
    SetRuleEditable(false);
    Step([&] { w.chkAllowHand.SetEnabled(true); });
    Step([&] { w.chkRepeatRedo.SetEnabled(true); });
    Step([&] {
      if (StrToLng(w.txtSize[3].Text()) < 1) w.txtSize[3].SetText("8");
    });
  }

  // Serials per receive/send flag need a bill type that has a receive/send type.
  Step([&] {
    if (!clsBill) throw pqcom::ComError(pqcom::err::kObjectNotSet);
    if (clsBill->iIsRdVoucher == 0) {
      w.chkRdflag.SetValue(0);
      w.chkRdflag.SetEnabled(false);
    } else {
      w.chkRdflag.SetEnabled(true);
    }
  });
}

void frmSetup::chkRepeatRedo_Click() {
  if (!window_) return;
  frmSetupWindow& w = *window_;
  if (w.chkRepeatRedo.Value() != 0) Step([&] { w.chkAllowHand.SetValue(0); });
}
