#pragma once

#include "browser/WebBrowser.h"
#include "controls/ControlError.h"

#include <QSet>
#include <QStringList>

#include <functional>

// A web-browser control whose page, busy state and events the test drives by hand.
class ScriptedWebBrowser final : public WebBrowser
{
public:
    using WebBrowser::WebBrowser;

    QStringList calls;
    // Methods (by name) that refuse at once.
    QSet<QString> refused;
    bool busy = false;
    QString name;
    QString url;
    // Run inside a method after it is recorded: events raised from inside the control.
    std::function<void(const QString& method)> inside;
    QObject frame;

    void Navigate(const QString& URL) override { call(QStringLiteral("Navigate ") + URL); }
    void GoBack() override { call(QStringLiteral("GoBack")); }
    void GoForward() override { call(QStringLiteral("GoForward")); }
    void GoHome() override { call(QStringLiteral("GoHome")); }
    void GoSearch() override { call(QStringLiteral("GoSearch")); }
    void Refresh() override { call(QStringLiteral("Refresh")); }
    void Stop() override { call(QStringLiteral("Stop")); }
    bool Busy() const override { return busy; }
    QString LocationName() const override { return name; }
    QString LocationURL() const override { return url; }

    // A navigation of the top-level frame completes at the address, with the title.
    void complete(const QString& address, const QString& title)
    {
        url = address;
        name = title;
        busy = false;
        raiseNavigateComplete2(this, url);
        raiseDownloadComplete();
    }
    // One of the page's frames completes; the top-level page stays.
    void frameComplete(const QString& frameAddress)
    {
        raiseNavigateComplete2(&frame, frameAddress);
    }
    void downloadComplete() { raiseDownloadComplete(); }

private:
    void call(const QString& what)
    {
        calls << what;
        const QString method = what.section(QLatin1Char(' '), 0, 0);
        if (refused.contains(method))
            throw ControlError(ControlError::InvalidValue, QStringLiteral("refused: ") + what);
        if (inside)
            inside(what);
    }
};
