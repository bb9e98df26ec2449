#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The web-browser control of a browser window: the members the window relies on, nothing more.
// Methods that the control refuses throw ControlError. Sizes are in twips.
//
// The control raises its events by calling the handlers set here, at once and on the calling
// thread, possibly from inside one of its own methods (DownloadComplete from inside Stop, for
// instance).
class WebBrowser : public QWidget
{
public:
    using QWidget::QWidget;
    ~WebBrowser() override = default;

    // Starts loading the address and returns before loading ends.
    virtual void Navigate(const QString& URL) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void GoHome() = 0;
    virtual void GoSearch() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;

    // True while a navigation or download is in progress.
    virtual bool Busy() const = 0;
    // The title of the resource shown, or its path when it has none.
    virtual QString LocationName() const = 0;
    // The full address of the resource shown in the top-level frame.
    virtual QString LocationURL() const = 0;

    // A negative value is refused.
    void setWidth(double twips);
    void setHeight(double twips);

    // Raised whenever a download ends: finished, failed or stopped.
    std::function<void()> DownloadComplete;
    // Raised after each completed navigation of the control itself or one of its frames
    // (pDisp); by then LocationURL and LocationName describe the new page.
    std::function<void(QObject* pDisp, const QString& URL)> NavigateComplete2;

protected:
    void raiseDownloadComplete()
    {
        if (DownloadComplete)
            DownloadComplete();
    }
    void raiseNavigateComplete2(QObject* pDisp, const QString& URL)
    {
        if (NavigateComplete2)
            NavigateComplete2(pDisp, URL);
    }
};
