/*
 * Returns the running QApplication only when it is a widget application and the caller is on its
 * thread.
 */
#include "platform/controls/Application.h"

#include <QApplication>
#include <QThread>

namespace pqui {

QApplication* WidgetApplication() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || app->thread() != QThread::currentThread()) return nullptr;
  return app;
}

}  // namespace pqui
