#pragma once

#include "browser/WebBrowserPlugin.h"

#include <QObject>

// The module's entry: makes QtWebEngine browser controls, starting the engine on first use.
class QtWebEnginePlugin final : public QObject, public WebBrowserPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebBrowserPlugin_iid)
    Q_INTERFACES(WebBrowserPlugin)
public:
    WebBrowser* create(QWidget* parent, const WebBrowserPages& pages) override;
};
