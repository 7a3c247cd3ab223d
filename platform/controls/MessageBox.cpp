/*
 * Lets the script answer the system message box first, and shows the Qt box only when it does not.
 */
#include "platform/controls/MessageBox.h"

namespace pqui {

std::int32_t SystemMessageBox(const std::string& prompt, std::int32_t buttons,
                              const std::string& title, const std::string& /*helpFile*/,
                              std::int32_t /*context*/) {
  const std::int32_t scripted = ScriptedMessageBox("system", prompt, buttons, title);
  // A negative result means the script gave no answer.
  if (scripted >= 0) return scripted;
  return ShowQtMessageBox(prompt, buttons, title);
}

}  // namespace pqui
