#include "BrowserWindows.h"

// Filled in by the browser work.
namespace browser {
QString homePage() { return {}; }
QWidget* openBrowserWindow(QMdiArea&) { return nullptr; }
} // namespace browser
