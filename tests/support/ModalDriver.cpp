/*
 * Polls from a timer for the modal widget a test expects, since the code that opens it stays
 * inside exec() meanwhile. Each call makes one Watch, shared with the timer's slot, which passes
 * through two phases: waiting for a match, then waiting for the widget that was acted on to go
 * away. Each phase has the full time-out to itself, and running out of either ends in giveUp().
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace modaldriver {
namespace {
QByteArray runningTest()
{
    return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
}

// Fails the test that armed the driver while it still runs (a later test is not blamed), and
// closes the modal widget so that its exec() returns.
void giveUp(const QByteArray& armedBy, const char* why)
{
    if (runningTest() == armedBy)
        QTest::qFail(why, __FILE__, __LINE__);
    else
        qWarning("%s (armed by %s)", why, armedBy.constData());
    if (QWidget* open = QApplication::activeModalWidget())
        open->close();
}
} // namespace

void onModalWidget(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act,
                   int timeoutMs)
{
    struct Watch
    {
        Watch(std::function<bool(QWidget*)> m, std::function<void(QWidget*)> a, int ms)
            : matches(std::move(m)), act(std::move(a)), timeoutMs(ms), deadline(ms)
        {
        }

        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
        int timeoutMs;
        QByteArray armedBy = runningTest();
        QDeadlineTimer deadline;
        // Turns null when the widget is destroyed, so a dialog that is already gone counts as
        // closed.
        QPointer<QWidget> handled;
        bool acted = false;

        // False once the watch is over.
        bool tick()
        {
            QWidget* modal = QApplication::activeModalWidget();
            if (acted) {
                // act has had its turn: the widget must go before the deadline.
                if (!handled || !handled->isVisible())
                    return false;
                if (!deadline.hasExpired())
                    return true;
                giveUp(armedBy, "the modal widget was left open");
                return false;
            }
            if (modal && modal->isVisible() && matches(modal)) {
                acted = true;
                handled = modal;
                deadline = QDeadlineTimer(timeoutMs);
                act(modal);
                return true;
            }
            // A modal widget that does not match is no failure yet: the expected one may still
            // follow before the deadline.
            if (!deadline.hasExpired())
                return true;
            giveUp(armedBy, modal ? "the modal widget shown is not the one expected"
                                  : "no modal widget was shown in time");
            return false;
        }
    };
    auto watch = std::make_shared<Watch>(std::move(matches), std::move(act), timeoutMs);
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, watch] {
        if (!watch->tick()) {
            poll->stop();
            // The timer is still emitting here, so it is deleted later, and its slot's hold on the
            // watch goes with it.
            poll->deleteLater();
        }
    });
    poll->start();
}

} // namespace modaldriver
