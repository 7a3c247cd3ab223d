// The rule pane's data exchange: the open bill type's prefix definitions, the kind lists
// filled from them, and the rule moved between the engine object and the controls.
#include "editor/frmSetup.h"
#include "editor/frmSetupWindow.h"

void frmSetup::WireRuleData() {}

bool frmSetup::LoadSingles(const std::string& /*strBillName*/) { return false; }

std::string frmSetup::GetContentCode(const std::string& sText) const { return sText; }

std::string frmSetup::GetContentCaption(const std::string& sCode) const { return sCode; }

void frmSetup::InitComboBox() {}

std::string frmSetup::GetRule(const std::string& /*sKey*/, pqui::PqComboBox& /*obj*/) { return {}; }

void frmSetup::SetRule(const std::string& /*sKey*/, pqui::PqComboBox& /*obj*/,
                       const pqcom::Variant& /*svalue*/) {}

bool frmSetup::UpdateData(bool /*bSaveAndValidate*/) { return false; }
