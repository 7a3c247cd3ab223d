// The widget application a window or message box may be shown under.
#pragma once

class QApplication;

namespace pqui {

// The QApplication when one exists and the calling thread is its thread; nullptr when
// there is no application, when the host's application is a core or GUI one without
// widgets, and on any other thread (widgets live on the application's thread only).
QApplication* WidgetApplication();

}  // namespace pqui
