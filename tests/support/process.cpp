/*
 * Runs helper programs through posix_spawnp. Spawn connects stdin to the given descriptor or to
 * /dev/null, and sends both stdout and stderr to one appended log or to /dev/null. RunProgram then
 * waits for the child and returns its exit status, while StartProgram returns the child's pid at
 * once. MakeTempDir and RemoveTree create and delete folders inside ProcessTempDir.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace pqtest {

namespace {

std::vector<char*> Argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  // The pointers refer to argv's own strings, so they stay valid only while argv lives.
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  // The exec argument list must end with a null pointer.
  out.push_back(nullptr);
  return out;
}

int Spawn(const std::vector<std::string>& argv, int stdinFd, const std::string& logPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string out = logPath.empty() ? "/dev/null" : logPath;
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // This runs after descriptor 1 has been opened, so stderr goes to the same log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  auto args = Argv(argv);
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, const std::string& logPath) {
  const int pid = Spawn(argv, -1, logPath);
  if (pid < 0) return -1;
  int status = 0;
  // Calls waitpid again whenever it fails, for instance when a signal interrupts the wait.
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int StartProgram(const std::vector<std::string>& argv, int stdinFd) {
  return Spawn(argv, stdinFd, {});
}

std::string MakeTempDir(const std::string& prefix) {
  std::string pattern = ProcessTempDir() + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the trailing XXXXXX in place, so pattern becomes the new folder's path.
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

}  // namespace pqtest
