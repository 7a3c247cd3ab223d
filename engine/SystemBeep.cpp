#include "engine/SystemBeep.h"

#include <fcntl.h>
#include <unistd.h>

#ifdef PQ_TEST_HOOKS
#include <atomic>

namespace {
std::atomic<SystemBeepHook> g_hook{nullptr};
}

SystemBeepHook SetSystemBeepHook(SystemBeepHook hook) { return g_hook.exchange(hook); }
#endif

void SystemBeep() {
#ifdef PQ_TEST_HOOKS
  if (SystemBeepHook hook = g_hook.load()) {
    hook();
    return;
  }
#endif
  // The terminal, not stdout: a host's output must not get a stray control character.
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(fd, "\a", 1);
  ::close(fd);
}
