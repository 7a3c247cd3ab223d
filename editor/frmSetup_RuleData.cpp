// The rule pane's data exchange: the open bill type's prefix definitions, the kind lists
// filled from them, and the rule moved between the engine object and the controls.
//
// The pane shows kinds by display text (the caption, or the code when the caption is
// empty); the engine stores codes. Moving a value into a control raises that control's
// event at once, so the row handlers run while the rule is being shown.
#include <array>
#include <functional>

#include "editor/frmSetup.h"
#include "editor/EditorSteps.h"
#include "editor/frmSetupWindow.h"
#include "engine/ModGolbal.h"
#include "platform/db/connection.h"

using pqcom::Variant;
using pqui::PqComboBox;

namespace {

// The three prefix slots of the engine object, slot k at position k.
struct SlotFields {
  std::string& code;
  std::int32_t& len;
  std::string& rule;
};
std::array<SlotFields, 3> Slots(clsBillNumber& b) {
  return {{{b.Prefix1, b.Prefix1Len, b.Prefix1Rule},
           {b.Prefix2, b.Prefix2Len, b.Prefix2Rule},
           {b.Prefix3, b.Prefix3Len, b.Prefix3Rule}}};
}

std::string DisplayText(const clsSingle& s) { return s.Content.empty() ? s.cContent : s.Content; }

}  // namespace

void frmSetup::WireRuleData() {
  frmSetupWindow& w = *window_;
  for (std::int16_t k = 0; k < 3; ++k) {
    w.comboxPrefix[k].Click = [this, k] { comboxPrefix_Click(k); };
    w.comboxPrefixRule[k].Click = [this, k] { comboxPrefixRule_Click(k); };
  }
  w.ComboxSerialNumber.Click = [this] { ComboxSerialNumber_Click(); };
  w.chkAllowHand.Click = [this] { chkAllowHand_Click(); };
  w.chkRepeatRedo.Click = [this] { chkRepeatRedo_Click(); };
  for (std::int16_t k = 0; k < 4; ++k) {
    w.txtSize[k].Change = [this, k] { txtSize_Change(k); };
    w.txtSize[k].LostFocus = [this, k] { txtSize_LostFocus(k); };
  }
}

bool frmSetup::LoadSingles(const std::string& strBillName) {
  colSingle = std::make_unique<SingleCollection>();
  try {
    pqdb::Recordset rs;
    {
      auto cn = pqdb::Connection::Open(strConnect);
      // A Null purpose fails "<> 1" as well, so such rows stay out.
      rs = cn->Query("SELECT * FROM VoucherPrefabricateview WHERE CardNumber = ? AND iPurpose <> 1",
                     {Variant(strBillName)});
    }
    for (; !rs.IsEOF(); rs.MoveNext()) {
      auto single = pqcom::MakeObject<clsSingle>();
      single->CopyFromRow(rs);
      colSingle->Add(single, SingleCollection::KeyOf(single->cContent));
    }
  } catch (...) {
    return false;
  }
  return true;
}

std::string frmSetup::GetContentCode(const std::string& sText) const {
  if (sText.empty() || !colSingle) return sText;
  for (const auto& e : *colSingle) {
    if (e.item->Content == sText) return e.item->cContent;
  }
  return sText;
}

std::string frmSetup::GetContentCaption(const std::string& sCode) const {
  if (sCode.empty() || !colSingle) return sCode;
  for (const auto& e : *colSingle) {
    if (e.item->cContent == sCode) return DisplayText(*e.item);
  }
  return sCode;
}

void frmSetup::InitComboBox() {
  if (!window_) throw pqcom::ComError(pqcom::err::kObjectNotSet);
  frmSetupWindow& w = *window_;
  for (std::int16_t k = 0; k < 3; ++k) {
    w.comboxPrefix[k].Clear();
    w.comboxPrefix[k].AddItem("");
  }
  w.ComboxSerialNumber.Clear();
  w.ComboxSerialNumber.AddItem("", 0);
  if (!colSingle) return;
  for (const auto& e : *colSingle) {
    const std::string text = DisplayText(*e.item);
    for (std::int16_t k = 0; k < 3; ++k) w.comboxPrefix[k].AddItem(text);
  }
}

std::string frmSetup::GetRule(const std::string& sKey, PqComboBox& obj) {
  try {
    if (sKey.empty() || !colSingle || !window_) return {};
    const clsSingle* kind = colSingle->Item(SingleCollection::KeyOf(sKey));
    if (!kind) return {};
    switch (kind->iContentType) {
      case 0:
        return std::to_string(obj.ListIndex() + 1);
      case 2:
        return obj.Text();
      case 5:
        // The serial rule list belongs to no array: asking its index fails, so a
        // constant-text serial basis has no rule.
        return window_->txtRule[obj.Index()].Text();
      default:
        return {};
    }
  } catch (...) {
    return {};
  }
}

void frmSetup::SetRule(const std::string& sKey, PqComboBox& obj, const Variant& svalue) {
  try {
    if (sKey.empty() || !colSingle || !window_) return;
    const clsSingle* kind = colSingle->Item(SingleCollection::KeyOf(sKey));
    if (!kind) return;
    const std::string value = NullToStr(svalue);
    switch (kind->iContentType) {
      case 0:
        // Level n is position n - 1; an empty or zero level selects nothing.
        obj.SetListIndex(StrToLng(value) - 1);
        break;
      case 2:
        obj.SetText(value);
        break;
      case 5:
        window_->txtRule[obj.Index()].SetText(value);
        break;
      default:
        window_->txtRule[obj.Index()].SetText("");
        break;
    }
  } catch (...) {
  }
}

bool frmSetup::UpdateData(bool bSaveAndValidate) {
  if (!clsBill || !window_) return false;
  frmSetupWindow& w = *window_;
  // Held here: the handlers that run while the controls change must not end the object.
  const pqcom::ComPtr<clsBillNumber> keep = clsBill;
  clsBillNumber& bill = *keep;

  if (!bSaveAndValidate) {
    try {
      bill.bAllowHandWord = w.chkAllowHand.Value() != 0;
      bill.bRepeatRedo = w.chkRepeatRedo.Value() != 0;
      bill.bRDFlag = w.chkRdflag.Value() != 0;
      auto prefixes = Slots(bill);
      for (std::int16_t k = 0; k < 3; ++k) {
        prefixes[k].code = GetContentCode(w.comboxPrefix[k].Text());
        prefixes[k].len = StrToLng(w.txtSize[k].Text());
        prefixes[k].rule = GetRule(prefixes[k].code, w.comboxPrefixRule[k]);
      }
      bill.Glide = GetContentCode(w.ComboxSerialNumber.Text());
      bill.GlideLen = StrToLng(w.txtSize[3].Text());
      bill.GlideRule = GetRule(bill.Glide, w.comboxSerialNumberRule);
      bill.StartNumber = std::to_string(StrToLng(w.txtStart.Text()));
    } catch (...) {
      return false;
    }
    return true;
  }

  try {
    w.chkAllowHand.SetValue(bill.bAllowHandWord ? 1 : 0);
    w.chkRepeatRedo.SetValue(bill.bRepeatRedo ? 1 : 0);
    w.chkRdflag.SetValue(bill.bRDFlag ? 1 : 0);
    if (bill.iIsRdVoucher == 0) w.chkRdflag.SetValue(0);
    w.txtStart.SetText(bill.StartNumber);
  } catch (...) {
    return false;
  }

  const auto prefixes = Slots(bill);
  for (std::int16_t k = 0; k < 3; ++k) {
    const SlotFields& slot = prefixes[k];
    Step([&] { w.comboxPrefixRule[k].SetVisible(!slot.code.empty()); });
    if (slot.code.empty()) {
      Step([&] { w.txtRule[k].SetVisible(false); });
      Step([&] { w.txtRule[k].SetText(""); });
    }
    Step([&] { w.comboxPrefix[k].SetText(GetContentCaption(slot.code)); });
    Step([&] { w.txtSize[k].SetText(std::to_string(slot.len)); });
    Step([&] { SetRule(slot.code, w.comboxPrefixRule[k], Variant(slot.rule)); });
  }
  Step([&] { w.ComboxSerialNumber.SetText(GetContentCaption(bill.Glide)); });
  Step([&] { w.txtSize[3].SetText(std::to_string(bill.GlideLen)); });
  Step([&] { SetRule(bill.Glide, w.comboxSerialNumberRule, Variant(bill.GlideRule)); });
  Step([&] { w.txtStart.SetText(bill.StartNumber); });
  return true;
}
