#pragma once

#include "browser/WebBrowser.h"
#include "browser/WebBrowserPlugin.h"

#include <QTimer>
#include <QUrl>

class QWebEngineLoadingInfo;
class QWebEngineView;

// The web-browser control on QtWebEngine: the engine's load and URL signals turned into the
// control's events and busy state.
class QtWebBrowser final : public WebBrowser
{
public:
    QtWebBrowser(QWidget* parent, WebBrowserPages pages);
    ~QtWebBrowser() override;

    void Navigate(const QString& URL) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void GoSearch() override;
    void Refresh() override;
    void Stop() override;

    bool Busy() const override;
    QString LocationName() const override;
    QString LocationURL() const override;

    QWebEngineView* view() const { return engineView; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void load(const QUrl& url);
    void requestSent();
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void urlChanged(const QUrl& url);
    void completed();

    QWebEngineView* engineView;
    WebBrowserPages pages;
    // A request was sent and its load has not started yet; the engine starts loads later.
    bool requestPending = false;
    bool loading = false;
    // The top-level frame took a new document during the running load.
    bool committed = false;
    QTimer pendingExpiry;
};
