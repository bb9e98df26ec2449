/*
 * Finds the web engine module on disk, loads it once and makes browser controls from it, with
 * NullWebBrowser as the fallback when no folder yields a usable module.
 */
#include "WebEngineModule.h"

#include "NullWebBrowser.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace webengine {

WebBrowserPages defaultPages()
{
    return {QStringLiteral(VANTOREL_BROWSER_HOME_PAGE),
            QStringLiteral(VANTOREL_BROWSER_SEARCH_PAGE)};
}

QStringList moduleFolders()
{
    const QString bin = QCoreApplication::applicationDirPath();
    QStringList folders{
        QDir::cleanPath(QDir(bin).filePath(QStringLiteral(VANTOREL_MODULE_DIR_FROM_BIN))),
        QDir::cleanPath(QDir(bin).filePath(QStringLiteral("../lib/vantorel"))), bin};
    // The configured folder can resolve to one of the other two; without this a broken module
    // there would be tried and reported twice.
    folders.removeDuplicates();
    return folders;
}

WebBrowserPlugin* module()
{
    // The search runs on the first call only and its result is kept, nullptr included, so a module
    // installed later is found only after a restart.
    static WebBrowserPlugin* loaded = []() -> WebBrowserPlugin* {
        for (const QString& folder : moduleFolders()) {
            const QString path = QDir(folder).filePath(QStringLiteral(VANTOREL_WEBENGINE_MODULE));
            if (!QFileInfo::exists(path))
                continue;
            // Kept loaded for the rest of the run: the engine cannot be started twice.
            auto* loader = new QPluginLoader(path, QCoreApplication::instance());
            if (auto* plugin = qobject_cast<WebBrowserPlugin*>(loader->instance()))
                return plugin;
            qWarning().noquote() << "web engine module not loaded:" << loader->errorString();
        }
        return nullptr;
    }();
    return loaded;
}

WebBrowser* createWebBrowser(QWidget* parent, const WebBrowserPages& pages)
{
    if (WebBrowserPlugin* plugin = module())
        return plugin->create(parent, pages);
    return new NullWebBrowser(parent);
}

} // namespace webengine
