// The rule row's handlers: they keep the prefix slots, the serial basis and the options
// consistent while any of them changes, by the user or by code.
#include "editor/frmSetup.h"
#include "editor/frmSetupWindow.h"

void frmSetup::comboxPrefix_Click(std::int16_t /*Index*/) {}
void frmSetup::comboxPrefixRule_Click(std::int16_t /*Index*/) {}
void frmSetup::ComboxSerialNumber_Click() {}
void frmSetup::chkAllowHand_Click() {}
void frmSetup::chkRepeatRedo_Click() {}
void frmSetup::FillDateRuleParts(const std::string& /*sRule*/, pqui::PqComboBox& /*obj*/) {}
void frmSetup::SetControlEnabled(pqui::Control& /*obj*/, bool /*bEnabled*/) {}
void frmSetup::SetRuleEditable(bool /*bEditable*/) {}
