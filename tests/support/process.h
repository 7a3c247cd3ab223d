// Running helper programs from test fixtures (no shell, arguments passed as they are).
#pragma once
#include <string>
#include <vector>

namespace pqtest {

// Runs the program (searched in PATH when it has no slash) with its arguments, output
// appended to logPath ("" for /dev/null), and waits for it. Returns its exit status, or
// -1 when it could not be started or did not exit normally.
int RunProgram(const std::vector<std::string>& argv, const std::string& logPath = {});

// Starts a program in the background with stdin, stdout and stderr given as descriptors
// (-1 for /dev/null); returns its process id or -1. The caller's other descriptors are
// not inherited when they are close-on-exec.
int StartProgram(const std::vector<std::string>& argv, int stdinFd);

// A new directory in the process's temporary folder (temp_dir.h), named after the prefix.
std::string MakeTempDir(const std::string& prefix);
// Removes a directory tree; errors are ignored.
void RemoveTree(const std::string& path);

}  // namespace pqtest
