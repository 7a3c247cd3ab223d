// The part of the message boxes that needs no Qt: the system's message-box codes, which
// the engine, the editor and the host services pass, and the scripted answers of tests
// and headless runs. The boxes themselves are shown by platform/controls/MessageBox.h
// (the plain system box) and the host's message box service.
//
// Scripted use, shared by every box (plain or host):
// - when the environment variable PQ_MSGBOX_LOG names a file, every message box is
//   appended to it as one line "<source>\t<buttons>\t<title>\t<prompt>", source being
//   "system" or "host" (tabs and line breaks in texts written as \t, \n);
// - when PQ_MSGBOX_ANSWER is set to a number, no box is shown and that number is the
//   answer; without it and without a display (offscreen platform, or no widget
//   application on the calling thread: none, a core or GUI application only, or another
//   thread than the application's) no box is shown either and the answer is
//   AnswerWithoutBox;
// - PQ_MSGBOX_SHOW set (and no PQ_MSGBOX_ANSWER) shows the box also on the offscreen
//   platform, where a test can take its picture and answer it.
#pragma once
#include <cstdint>
#include <string>

namespace pqui {

// The buttons-and-icon codes the library passes: 0 OK, 16 OK with the critical icon,
// 35 Yes/No/Cancel and 36 Yes/No with the question icon, 64 OK with the information
// icon, 68 Yes/No with the information icon. The low four bits choose the buttons, the
// next ones the icon.
constexpr std::int32_t kMsgOK = 0;
constexpr std::int32_t kMsgCritical = 16;
constexpr std::int32_t kMsgQuestionYesNoCancel = 35;
constexpr std::int32_t kMsgQuestion = 36;
constexpr std::int32_t kMsgInformation = 64;
constexpr std::int32_t kMsgInformationYesNo = 68;
// The answers: the button pressed (Cancel also for Esc and the close box of a
// Yes/No/Cancel box).
constexpr std::int32_t kAnswerOK = 1;
constexpr std::int32_t kAnswerCancel = 2;
constexpr std::int32_t kAnswerYes = 6;
constexpr std::int32_t kAnswerNo = 7;

// True when the buttons code asks for Yes and No (without Cancel).
constexpr bool IsYesNo(std::int32_t buttons) { return (buttons & 0xF) == 4; }
// True when the buttons code asks for Yes, No and Cancel.
constexpr bool IsYesNoCancel(std::int32_t buttons) { return (buttons & 0xF) == 3; }
// The answer of a box that cannot be shown: its first button, Yes for a Yes/No or
// Yes/No/Cancel box, else OK.
constexpr std::int32_t AnswerWithoutBox(std::int32_t buttons) {
  return IsYesNo(buttons) || IsYesNoCancel(buttons) ? kAnswerYes : kAnswerOK;
}

// Logs the box and returns the scripted answer, or -1 when the box should really be
// shown. source is "system" or "host".
std::int32_t ScriptedMessageBox(const char* source, const std::string& prompt,
                                std::int32_t buttons, const std::string& title);

}  // namespace pqui
