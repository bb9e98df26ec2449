/*
 * Each method defined here throws the same ControlError through one helper. Busy() answers false
 * instead of throwing, so a window's polling timer still comes to rest without an engine.
 */
#include "NullWebBrowser.h"

#include "controls/ControlError.h"

namespace {
[[noreturn]] void unavailable()
{
    throw ControlError(ControlError::NoObject, QStringLiteral("The web engine is unavailable"));
}
} // namespace

void NullWebBrowser::Navigate(const QString&)
{
    unavailable();
}
void NullWebBrowser::GoBack()
{
    unavailable();
}
void NullWebBrowser::GoForward()
{
    unavailable();
}
void NullWebBrowser::GoHome()
{
    unavailable();
}
void NullWebBrowser::GoSearch()
{
    unavailable();
}
void NullWebBrowser::Refresh()
{
    unavailable();
}
void NullWebBrowser::Stop()
{
    unavailable();
}
