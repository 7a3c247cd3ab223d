/*
 * Implements ShowMsgBox: the box is first offered to the scripted message-box hook, and a real Qt
 * box is shown only when that hook answers with a negative value.
 */
#include "host/services/JxMsgBox.h"

#include "platform/controls/MessageBox.h"

namespace pqhost {

const pqcom::DispatchTable<JxMsgBox>& JxMsgBox::Members() {
  static const auto table = pqcom::DispatchTable<JxMsgBox>().Method(
      "ShowMsgBox", 1, [](JxMsgBox&, std::span<pqcom::Variant> args) {
        const std::string prompt = pqcom::Arg(args, 0).ToText();
        const pqcom::Variant& buttonsArg = pqcom::Arg(args, 1);
        const pqcom::Variant& titleArg = pqcom::Arg(args, 2);
        // A left-out buttons argument means 0 and a left-out title the empty text; the fourth and
        // fifth arguments are never read.
        const std::int32_t buttons = buttonsArg.IsMissing() ? 0 : buttonsArg.ToLong();
        const std::string title = titleArg.IsMissing() ? std::string() : titleArg.ToText();
        std::int32_t answer = pqui::ScriptedMessageBox("host", prompt, buttons, title);
        if (answer < 0) answer = pqui::ShowQtMessageBox(prompt, buttons, title);
        return pqcom::Variant(answer);
      });
  return table;
}

}  // namespace pqhost
