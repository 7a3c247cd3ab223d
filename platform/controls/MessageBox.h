// The plain system message box. Buttons and answers use the system's codes: 0 OK,
// 16 OK with the critical icon, 36 Yes/No with the question icon, 64 OK with the
// information icon, 68 Yes/No with the information icon; answers 1 OK, 2 Cancel, 6 Yes,
// 7 No.
//
// Scripted use (tests, headless runs), shared with the host's message box stand-in:
// - when the environment variable PQ_MSGBOX_LOG names a file, every message box (plain
//   or host) is appended to it as one line "<source>\t<buttons>\t<title>\t<prompt>",
//   source being "system" or "host" (tabs and line breaks in texts written as \t, \n);
// - when PQ_MSGBOX_ANSWER is set to a number, no box is shown and that number is the
//   answer; without it and without a display (offscreen platform, or no widget
//   application on the calling thread: none, a core or GUI application only, or another
//   thread than the application's) no box is shown either and the answer is 1 for OK
//   boxes, 6 for Yes/No;
// - PQ_MSGBOX_SHOW set (and no PQ_MSGBOX_ANSWER) shows the box also on the offscreen
//   platform, where a test can take its picture and answer it.
#pragma once
#include <cstdint>
#include <string>

namespace pqui {

// The buttons-and-icon codes the library passes, and the answers.
constexpr std::int32_t kMsgOK = 0;
constexpr std::int32_t kMsgCritical = 16;
constexpr std::int32_t kMsgQuestion = 36;
constexpr std::int32_t kMsgInformation = 64;
constexpr std::int32_t kMsgInformationYesNo = 68;
constexpr std::int32_t kAnswerOK = 1;
constexpr std::int32_t kAnswerYes = 6;
constexpr std::int32_t kAnswerNo = 7;

std::int32_t SystemMessageBox(const std::string& prompt, std::int32_t buttons,
                              const std::string& title, const std::string& helpFile = {},
                              std::int32_t context = 0);

// The scripted part alone, for the host's message box: logs the box and returns the
// scripted answer, or -1 when the box should really be shown.
std::int32_t ScriptedMessageBox(const char* source, const std::string& prompt,
                                std::int32_t buttons, const std::string& title);

}  // namespace pqui
