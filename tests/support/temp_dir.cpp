/*
 * Creates the process's temporary folder once under std::call_once and registers an atexit handler
 * that removes it. gOwner records the creating pid, so a forked child that exits leaves its
 * parent's folder alone. Mode 0711 lets others pass through the folder but not list it.
 */
#include "tests/support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace pqtest {

namespace {

std::string gFolder;
pid_t gOwner = 0;

void RemoveAtExit() {
  if (getpid() != gOwner) return;
  std::error_code ec;
  std::filesystem::remove_all(gFolder, ec);
}

}  // namespace

const std::string& ProcessTempDir() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::string pattern = (std::filesystem::temp_directory_path() /
                           ("pqtest-" + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()) || chmod(pattern.c_str(), 0711) != 0) {
      std::perror("cannot make the test process's temporary folder");
      std::abort();
    }
    gFolder = pattern;
    gOwner = getpid();
    std::atexit(&RemoveAtExit);
  });
  return gFolder;
}

}  // namespace pqtest
