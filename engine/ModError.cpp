/*
 * Keeps the last error number in the calling thread's ModuleState; reading it clears it.
 */
#include "engine/ModError.h"

#include "engine/ModuleState.h"

void SetLastErr(std::int32_t number) { Module().gLastError = number; }

std::int32_t GetLastErr() {
  ModuleState& m = Module();
  const std::int32_t number = m.gLastError;
  m.gLastError = 0;
  return number;
}
