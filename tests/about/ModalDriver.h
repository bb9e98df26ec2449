#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace modaldriver {

// Once a modal widget of type W is the active one, hands it to act, which must close it. Tries
// again at each turn of the event loop; after a few seconds it gives up and closes whatever modal
// widget is open, so that a failing test ends instead of hanging in exec().
template <typename W>
void onModal(std::function<void(W*)> act, QDeadlineTimer deadline = QDeadlineTimer(5000))
{
    QTimer::singleShot(0, qApp, [act = std::move(act), deadline] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            act(w);
            return;
        }
        if (deadline.hasExpired()) {
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        onModal<W>(act, deadline);
    });
}

} // namespace modaldriver
