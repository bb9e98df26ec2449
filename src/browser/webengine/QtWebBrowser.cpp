#include "QtWebBrowser.h"

#include "controls/ControlError.h"

#include <QResizeEvent>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {
// A request the engine never starts a load for (rare: a same-page address it treats as a
// fragment, for instance) must not leave the control busy for ever.
constexpr int PendingExpiryMs = 10000;

[[noreturn]] void refuse(const QString& what)
{
    throw ControlError(ControlError::InvalidValue, what);
}

// The engine titles an untitled page with its address, shortened; such a title is none.
bool isAddressTitle(const QString& title, const QUrl& url)
{
    if (title.isEmpty())
        return true;
    const QUrl asUrl = QUrl::fromUserInput(title);
    return title == url.toString() || asUrl == url ||
           asUrl == url.adjusted(QUrl::StripTrailingSlash);
}
} // namespace

QtWebBrowser::QtWebBrowser(QWidget* parent, WebBrowserPages p)
    : WebBrowser(parent), engineView(new QWebEngineView(this)), pages(std::move(p))
{
    engineView->setGeometry(rect());
    setFocusProxy(engineView);
    pendingExpiry.setSingleShot(true);
    pendingExpiry.setInterval(PendingExpiryMs);
    connect(&pendingExpiry, &QTimer::timeout, this, [this] { requestPending = false; });
    QWebEnginePage* page = engineView->page();
    connect(page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) { loadingChanged(info); });
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) { urlChanged(url); });
}

// The view goes with the widget's children, after this part is gone: it must not call back.
QtWebBrowser::~QtWebBrowser()
{
    engineView->page()->disconnect(this);
}

void QtWebBrowser::resizeEvent(QResizeEvent* e)
{
    WebBrowser::resizeEvent(e);
    engineView->setGeometry(rect());
}

void QtWebBrowser::Navigate(const QString& URL)
{
    const QUrl url = QUrl::fromUserInput(URL.trimmed());
    if (URL.trimmed().isEmpty() || !url.isValid())
        refuse(QStringLiteral("Invalid address: %1").arg(URL));
    // A script address typed or pasted into the box would run inside the page shown.
    if (url.scheme() == QLatin1String("javascript"))
        refuse(QStringLiteral("Script addresses are not opened: %1").arg(URL));
    load(url);
}

void QtWebBrowser::load(const QUrl& url)
{
    engineView->load(url);
    requestSent();
}

void QtWebBrowser::requestSent()
{
    requestPending = true;
    pendingExpiry.start();
}

void QtWebBrowser::GoBack()
{
    if (!engineView->history()->canGoBack())
        refuse(QStringLiteral("No earlier page"));
    engineView->back();
    requestSent();
}

void QtWebBrowser::GoForward()
{
    if (!engineView->history()->canGoForward())
        refuse(QStringLiteral("No later page"));
    engineView->forward();
    requestSent();
}

void QtWebBrowser::GoHome()
{
    load(QUrl::fromUserInput(pages.homePage));
}
void QtWebBrowser::GoSearch()
{
    load(QUrl::fromUserInput(pages.searchPage));
}

void QtWebBrowser::Refresh()
{
    if (engineView->url().isEmpty())
        refuse(QStringLiteral("No page to reload"));
    engineView->reload();
    requestSent();
}

void QtWebBrowser::Stop()
{
    engineView->stop();
    requestPending = false;
    pendingExpiry.stop();
}

bool QtWebBrowser::Busy() const
{
    return requestPending || loading;
}

QString QtWebBrowser::LocationName() const
{
    const QUrl url = engineView->url();
    const QString title = engineView->title();
    if (!isAddressTitle(title, url))
        return title;
    return url.toString(QUrl::PreferLocalFile | QUrl::RemovePassword);
}

QString QtWebBrowser::LocationURL() const
{
    return engineView->url().toString();
}

void QtWebBrowser::loadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        loading = true;
        committed = false;
        requestPending = false;
        pendingExpiry.stop();
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        loading = false;
        raiseDownloadComplete();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        loading = false;
        // A failure that still showed a document (an error status with the server's page, or
        // the engine's error page) completed a navigation; one that showed nothing did not.
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus || committed ||
            info.isErrorPage())
            completed();
        else
            raiseDownloadComplete();
        return;
    }
}

void QtWebBrowser::urlChanged(const QUrl&)
{
    if (loading) {
        committed = true;
        return;
    }
    // A move within the page (an anchor, the page's own history calls) completes at once.
    requestPending = false;
    pendingExpiry.stop();
    completed();
}

void QtWebBrowser::completed()
{
    raiseNavigateComplete2(this, LocationURL());
    raiseDownloadComplete();
}
