/*
 * Logs each box to the file named by PQ_MSGBOX_LOG, then picks its answer from the environment,
 * returning -1 when a real box has to be shown.
 */
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/msgbox/MessageBoxScript.h"

namespace pqui {

namespace {

// Tabs and line breaks become \t, \n and \r, so each box stays one line with tab-separated fields.
std::string Escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

}  // namespace

std::int32_t ScriptedMessageBox(const char* source, const std::string& prompt,
                                std::int32_t buttons, const std::string& title) {
  if (const char* log = std::getenv("PQ_MSGBOX_LOG"); log && *log) {
    // One lock for all threads, so appended lines never interleave.
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s\t%d\t%s\t%s\n", source, buttons, Escape(title).c_str(),
                   Escape(prompt).c_str());
      std::fclose(f);
    }
  }
  if (const char* answer = std::getenv("PQ_MSGBOX_ANSWER"); answer && *answer)
    return static_cast<std::int32_t>(std::strtol(answer, nullptr, 10));
  // Checked before the offscreen test, so the box is shown even there.
  if (const char* show = std::getenv("PQ_MSGBOX_SHOW"); show && *show) return -1;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // For example, buttons 36 (Yes/No) answers 6, Yes.
  if (platform && std::string(platform) == "offscreen") return AnswerWithoutBox(buttons);
  return -1;
}

}  // namespace pqui
