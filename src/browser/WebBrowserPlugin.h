#pragma once

#include <QString>
#include <QtPlugin>

class QWidget;
class WebBrowser;

// The pages a web-browser control opens of its own accord: its configuration.
struct WebBrowserPages
{
    QString homePage;
    QString searchPage;
};

// The separately built module that makes web-browser controls, loaded on first use so that
// starting the editor does not pay for the web engine.
class WebBrowserPlugin
{
public:
    virtual ~WebBrowserPlugin() = default;
    virtual WebBrowser* create(QWidget* parent, const WebBrowserPages& pages) = 0;
};

#define WebBrowserPlugin_iid "org.vantorel.WebBrowserPlugin/1"
Q_DECLARE_INTERFACE(WebBrowserPlugin, WebBrowserPlugin_iid)
