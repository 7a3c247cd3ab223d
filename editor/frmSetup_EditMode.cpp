// The edit cycle of the rule pane: opening a bill type, the toolbar, the host's edit task
// "AS034M", the checks before a rule is stored, closing during an edit, and the title.
#include "editor/frmSetup.h"

void frmSetup::WireEditMode() {}

void frmSetup::tvwSetup_NodeClick(pqui::Node& /*Node*/) {}

void frmSetup::tblMain_ButtonClick(pqui::Button& /*Button*/) {}

void frmSetup::SSTab1_Click(std::int16_t /*PreviousTab*/) {}

void frmSetup::ApplyEditedPrefixLen(PrefixDef& /*def*/) {}
