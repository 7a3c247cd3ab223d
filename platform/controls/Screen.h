// The mouse pointer of the application (the hourglass while work is done).
#pragma once

namespace pqui {

inline constexpr int vbDefault = 0;
inline constexpr int vbHourglass = 11;

// Sets the pointer: vbHourglass shows the busy pointer, anything else the normal one.
// Setting it is not counted: one vbDefault ends any number of vbHourglass.
void SetMousePointer(int pointer);
int MousePointer();

}  // namespace pqui
