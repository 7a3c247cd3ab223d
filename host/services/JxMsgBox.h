// JxMsgBoxHost.JxMsgBox: the host's message box.
//
//   ShowMsgBox(prompt, buttons, title, helpFile, context)
//     Shows the message and answers the button pressed. Buttons and answers are the
//     system's message-box codes (buttons 0, 16, 36, 64, 68 ...; answers 1 OK, 2 Cancel,
//     6 Yes, 7 No). Every argument may come by reference; none is changed. Left-out
//     buttons mean 0 and a left-out title the empty text; helpFile and context are
//     accepted and not used.
//
// Scripted first (pqui::ScriptedMessageBox with source "host": logged to PQ_MSGBOX_LOG
// and answered from PQ_MSGBOX_ANSWER or by the headless rule); only when the script
// leaves the box to be shown is a Qt message box shown, over the active window. Without
// an application object nothing can be shown and the answer is OK (1), or Yes (6) for a
// Yes/No box.
#pragma once
#include "host/services/HostServices.h"
#include "platform/com/dispatch_object.h"

namespace pqhost {

class JxMsgBox : public pqcom::DispatchObject<_JxMsgBox, JxMsgBox> {
 public:
  JxMsgBox() : DispatchObject({IID__JxMsgBox}) {}
  static const pqcom::DispatchTable<JxMsgBox>& Members();
};

}  // namespace pqhost
