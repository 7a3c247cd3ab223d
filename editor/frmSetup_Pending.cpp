// Operations of the dialog whose panes are not built yet. Each answers as an operation
// that did nothing (False, the empty text) so that callers see no false success; the
// panes' own files replace these definitions.
#include "editor/frmSetup.h"

bool frmSetup::RepeatCheck(std::string& /*strMsg*/) { return false; }

void frmSetup::SetTitle(pqui::PqTreeView& /*obj*/, bool /*bModify*/) {}

void frmSetup::LoadPrefixObjectTree() {}

// Nothing is edited yet, so every close goes on.
void frmSetup::Form_QueryUnload(std::int16_t& /*Cancel*/, std::int16_t /*UnloadMode*/) {}
