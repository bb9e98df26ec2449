// Start-up cost of the editor with and without the web engine: the time until the main window
// is shown and its memory, then the same after the first browser window shows its start page.
// Run it under /usr/bin/time -v to include the program's own loading.
#include "app/Module1.h"
#include "app/frmMain.h"
#include "browser/frmBrowser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
// Resident memory in kB of this process and, separately, of its child processes.
long residentKb(const QString& pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

long childrenKb()
{
    long total = 0;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly) &&
            stat.readAll().split(')').value(1).split(' ').value(2) == self)
            total += residentKb(pid);
    }
    return total;
}

void report(const char* what, const QElapsedTimer& clock)
{
    std::printf("%-28s %6lld ms  rss %7ld kB  children %7ld kB\n", what,
                static_cast<long long>(clock.elapsed()),
                residentKb(QString::number(QCoreApplication::applicationPid())), childrenKb());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    const bool withBrowser = app.arguments().contains(QStringLiteral("--browser"));
    Module1::Main();
    auto* main = static_cast<frmMain*>(gMainForm);
    QTimer::singleShot(0, &app, [&] {
        report("editor shown", clock);
        if (!withBrowser) {
            app.quit();
            return;
        }
        main->mnuViewWebBrowser_Click();
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll] {
            auto* sub = main->clientArea().activeSubWindow();
            auto* browser = sub ? qobject_cast<frmBrowser*>(sub->widget()) : nullptr;
            if (browser && browser->Caption() == QLatin1String("Vantorel")) {
                poll->stop();
                report("browser shows start page", clock);
                main->close();
            }
        });
        poll->start(5);
    });
    return QApplication::exec();
}
