// Many routines of the editor pass over a failing step and go on with the next, without
// a message: Step runs one such step.
#pragma once

template <class F>
void Step(F&& f) {
  try {
    f();
  } catch (...) {
  }
}
