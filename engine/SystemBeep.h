// The system beep that a refused number request sounds.
#pragma once

// Sounds the beep: the bell character on the process's controlling terminal, or nothing
// when there is none (a service or any other host without a terminal hears nothing).
void SystemBeep();

#ifdef PQ_TEST_HOOKS
// Test-only: a hook that replaces the beep for the whole process, so that tests count
// beeps and stay silent; nullptr restores it. Returns the hook before.
using SystemBeepHook = void (*)();
SystemBeepHook SetSystemBeepHook(SystemBeepHook hook);
#endif
