// F1 help: the library's help file and opening it at a help context.
//
// Scripted use: when the environment variable PQ_HELP_LOG names a file, a help request
// for a help file that exists is appended to it as one line "<help file>\t<context>" and
// no viewer is started.
#pragma once
#include <cstdint>
#include <string>

namespace pqui {

// The library's help file (one per thread, as the rest of the library's state).
const std::string& AppHelpFile();
void SetAppHelpFile(std::string file);

// Opens the help file at the context with the desktop's viewer. False, with nothing
// opened, when the file does not exist.
bool ShowHelp(const std::string& helpFile, std::int32_t context);

}  // namespace pqui
