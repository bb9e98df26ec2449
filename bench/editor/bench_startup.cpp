// Start-up to the first painted main window: Vantorel against a bare Qt window with a
// multiple-document area and one text edit, each in fresh processes, alternating, in one run.
//   bench_startup [runs]      prints the medians and their ratio
#include "app/Module1.h"
#include "document/MainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Ends the process at the first paint inside the watched window.
class FirstPaint final : public QObject
{
public:
    // Until this is set no paint matches, so paints delivered earlier, such as those inside
    // Module1::Main, pass through without ending the process.
    QWidget* window = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        // The paint may go to a child widget, so the widget's top-level window is compared, not
        // the widget itself.
        if (e->type() == QEvent::Paint && w && window && w->window() == window) {
            std::printf("painted\n");
            std::fflush(stdout);
            // _Exit runs no destructors and flushes no streams, which is why stdout is flushed by
            // hand first; otherwise the word could be lost before it reaches the parent's pipe.
            std::_Exit(0);
        }
        return false;
    }
};

int child(int argc, char** argv, bool vantorel)
{
    QApplication app(argc, argv);
    FirstPaint watcher;
    if (vantorel) {
        app.installEventFilter(&watcher);
        Module1::Main();
        watcher.window = dynamic_cast<QWidget*>(gMainForm);
    } else {
        auto* w = new QMainWindow;
        auto* area = new QMdiArea(w);
        w->setCentralWidget(area);
        area->addSubWindow(new QTextEdit)->show();
        app.installEventFilter(&watcher);
        watcher.window = w;
        w->show();
    }
    return QApplication::exec();
}

double runOnce(const QString& self, const char* mode, const QString& config)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's configuration paths follow this variable on Linux, so they point into the temporary
    // folder, not the user's own settings.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(self, {QString::fromLatin1(mode)});
    p.waitForFinished(30000);
    const double ms = t.nsecsElapsed() / 1e6;
    // A child that did not start, or had not painted within the 30 seconds, gives -1 in place of a
    // time.
    if (!p.readAllStandardOutput().contains("painted"))
        return -1;
    return ms;
}

// Sorts its own copy, so the caller's order stays. An even count takes the upper of the two middle
// values: for 4 values that is index 2. No values give 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    // The child modes come before the QCoreApplication below, since a process holds one
    // application object at a time and child() makes its own.
    if (argc > 1 && qstrcmp(argv[1], "--vantorel") == 0)
        return child(argc, argv, true);
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return child(argc, argv, false);

    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 3, the smallest count accepted.
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    QTemporaryDir config;
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> vantorel, bare;
    runOnce(self, "--bare", config.path()); // warm the file cache
    runOnce(self, "--vantorel", config.path());
    for (int i = 0; i < runs; ++i) {
        bare.push_back(runOnce(self, "--bare", config.path()));
        vantorel.push_back(runOnce(self, "--vantorel", config.path()));
    }
    const double v = median(vantorel), b = median(bare);
    std::printf("start-up to first paint, median of %d runs (QT_QPA_PLATFORM=%s)\n", runs,
                qgetenv("QT_QPA_PLATFORM").constData());
    std::printf(
        "  bare Qt window   %8.1f ms\n  Vantorel         %8.1f ms\n  ratio            %8.2f\n", b,
        v, v / b);
    return 0;
}
