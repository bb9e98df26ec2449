#pragma once

#include "WebBrowserPlugin.h"

#include <QString>
#include <QStringList>

class QWidget;
class WebBrowser;

// The web engine lives in a separately built module, loaded when the first browser control is
// made, never at start-up.
namespace webengine {

// The control's own home and search pages, fixed when the program is built.
WebBrowserPages defaultPages();
// Folders searched for the module, in order.
QStringList moduleFolders();
// The loaded module, or nullptr when it is missing or cannot be loaded.
WebBrowserPlugin* module();
// A control from the module; without the module, one whose methods all fail.
WebBrowser* createWebBrowser(QWidget* parent, const WebBrowserPages& pages = defaultPages());

} // namespace webengine
