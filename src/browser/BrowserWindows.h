#pragma once

#include <QString>

class QMdiArea;
class QWidget;

namespace browser {
// The home page every new browser window starts at.
QString homePage();
// Opens a new browser window at the home page as a child of the area; returns the window.
QWidget* openBrowserWindow(QMdiArea& area);
} // namespace browser
