#pragma once

#include <QWidget>

#include <functional>

namespace modaldriver {

inline constexpr int DefaultTimeoutMs = 5000;

// Hands the next modal widget that matches, once it is shown, to act, which must close it; the
// command that opens it runs meanwhile. When no such widget shows up in time, or act leaves it
// open, the test that armed the driver fails and whatever modal widget is open is closed, so
// that the test ends instead of hanging in exec().
void onModalWidget(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act,
                   int timeoutMs = DefaultTimeoutMs);

// The same for the next modal widget of type W (QWidget: any modal widget).
template <typename W> void onModal(std::function<void(W*)> act, int timeoutMs = DefaultTimeoutMs)
{
    onModalWidget([](QWidget* w) { return qobject_cast<W*>(w) != nullptr; },
                  [act = std::move(act)](QWidget* w) { act(static_cast<W*>(w)); }, timeoutMs);
}

} // namespace modaldriver
