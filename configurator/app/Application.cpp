#include "app/Application.h"

#include <QApplication>

namespace pellimor {

void setUpApplication()
{
    QApplication::setApplicationName("Pellimor");
    // No display name: once one is set, the windowing systems append it to every window's title, and each window of
    // the program carries a title of its own. A message box that names no title is given the application title
    // (kApplicationTitle) itself.
    // The tray icon keeps the program running while its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace pellimor
