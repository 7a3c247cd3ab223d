#include "engine/ModuleState.h"

// Each thread gets its own ModuleState, made at that thread's first call.
ModuleState& Module() {
  thread_local ModuleState state;
  return state;
}
