/*
 * Keeps one help file name per thread and opens it with the desktop viewer, or logs the request
 * instead when PQ_HELP_LOG is set.
 */
#include "platform/controls/Help.h"

#include <cstdio>
#include <cstdlib>

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace pqui {

namespace {
std::string& HelpFileOfThread() {
  // A thread that never called SetAppHelpFile gets a name with no characters, which ShowHelp
  // rejects.
  thread_local std::string file;
  return file;
}
}  // namespace

const std::string& AppHelpFile() { return HelpFileOfThread(); }

void SetAppHelpFile(std::string file) { HelpFileOfThread() = std::move(file); }

bool ShowHelp(const std::string& helpFile, std::int32_t context) {
  if (helpFile.empty() || !QFileInfo(QString::fromStdString(helpFile)).isFile()) return false;
  // A variable set to nothing counts as unset; when the log cannot be opened, the call still
  // returns true and starts no viewer.
  if (const char* log = std::getenv("PQ_HELP_LOG"); log && *log) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s\t%d\n", helpFile.c_str(), context);
      std::fclose(f);
    }
    return true;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(helpFile)));
  return true;
}

}  // namespace pqui
