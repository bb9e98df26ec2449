#pragma once

#include "WebBrowser.h"

// The control when the web engine cannot be loaded: an empty area whose methods all fail.
class NullWebBrowser final : public WebBrowser
{
public:
    using WebBrowser::WebBrowser;

    void Navigate(const QString& URL) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void GoSearch() override;
    void Refresh() override;
    void Stop() override;

    bool Busy() const override { return false; }
    QString LocationName() const override { return {}; }
    QString LocationURL() const override { return {}; }
};
