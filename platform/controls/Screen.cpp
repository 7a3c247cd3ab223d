#include "platform/controls/Screen.h"

#include <QApplication>
#include <QCursor>

#include "platform/controls/Application.h"

namespace pqui {

namespace {
int& Current() {
  thread_local int pointer = vbDefault;
  return pointer;
}
}  // namespace

void SetMousePointer(int pointer) {
  const bool busy = pointer == vbHourglass;
  const bool wasBusy = Current() == vbHourglass;
  Current() = busy ? vbHourglass : vbDefault;
  // The pointer belongs to the widget application; without one only the setting is kept.
  if (!WidgetApplication() || busy == wasBusy) return;
  if (busy) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else {
    QApplication::restoreOverrideCursor();
  }
}

int MousePointer() { return Current(); }

}  // namespace pqui
