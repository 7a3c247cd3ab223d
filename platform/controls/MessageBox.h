// The plain system message box, over Qt Widgets. Its codes and its scripted use (tests,
// headless runs) are those of platform/msgbox/MessageBoxScript.h.
#pragma once
#include <cstdint>
#include <string>

#include "platform/msgbox/MessageBoxScript.h"

namespace pqui {

// Shows the box over the active window and returns the button pressed; scripted first.
std::int32_t SystemMessageBox(const std::string& prompt, std::int32_t buttons,
                              const std::string& title, const std::string& helpFile = {},
                              std::int32_t context = 0);

// The box itself, unscripted: shown over the active window with Qt's message box, or
// answered AnswerWithoutBox when no widget application runs on this thread. The host's
// message box service shows its boxes through it too. Esc and the close box answer
// Cancel, or OK in a box with OK alone; a Yes/No box takes neither and waits for Yes or No.
// A key held down since before the box showed answers nothing.
std::int32_t ShowQtMessageBox(const std::string& prompt, std::int32_t buttons, const std::string& title);

}  // namespace pqui
