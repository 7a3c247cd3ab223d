#include "engine/SystemBeep.h"

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic<SystemBeepHook> g_hook{nullptr};
}

void SystemBeep() {
  if (SystemBeepHook hook = g_hook.load()) {
    hook();
    return;
  }
  // The terminal, not stdout: a host's output must not get a stray control character.
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(fd, "\a", 1);
  ::close(fd);
}

SystemBeepHook SetSystemBeepHook(SystemBeepHook hook) { return g_hook.exchange(hook); }
