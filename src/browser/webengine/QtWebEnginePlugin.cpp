#include "QtWebEnginePlugin.h"

#include "QtWebBrowser.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

namespace {
void addChromiumFlag(QByteArray& flags, const QByteArray& flag)
{
    if (flags.split(' ').contains(flag))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    flags += flag;
}

// Read by the engine when it starts, so set before the first page exists.
void prepareEngine()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // The engine's sandbox cannot run as root; for any other user it stays on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // No traffic of the engine's own (updates, safe-browsing lists, pings): only the pages the
    // user asks for reach the network.
    addChromiumFlag(flags, "--disable-background-networking");
    addChromiumFlag(flags, "--disable-component-update");
    addChromiumFlag(flags, "--no-pings");
    // Without a display there is no GPU to use.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        addChromiumFlag(flags, "--disable-gpu");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QtWebEngineQuick::initialize();
}
} // namespace

WebBrowser* QtWebEnginePlugin::create(QWidget* parent, const WebBrowserPages& pages)
{
    prepareEngine();
    return new QtWebBrowser(parent, pages);
}
