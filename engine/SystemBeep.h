// The system beep that a refused number request sounds.
#pragma once

// Sounds the beep: the bell character on the process's controlling terminal, or nothing
// when there is none. A hook set by SetSystemBeepHook replaces it (tests count beeps that
// way, and stay silent).
void SystemBeep();

using SystemBeepHook = void (*)();
// Replaces the beep for the whole process (engine/ModuleState.h); nullptr restores it.
// Returns the hook before.
SystemBeepHook SetSystemBeepHook(SystemBeepHook hook);
