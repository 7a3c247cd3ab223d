// The dialogs' answer to F1 (and so to the rule editor's Help button) when the library's
// help file is not there: a failure of the help, shown as the Help button shows its
// failures (critical icon, title "Jx.AA.VCHBILL.003"), naming the file looked for.
#pragma once
#include "engine/ModGolbal.h"
#include "platform/controls/Help.h"
#include "platform/controls/MessageBox.h"

inline void ShowHelpFileMissing() {
  ShowMsg(GetResStringFmt("Jx.AA.VCHBILL.027", {pqcom::Variant(pqui::AppHelpFile())}), pqui::kMsgCritical,
          GetResString("Jx.AA.VCHBILL.003"), std::string(), 0);
}
