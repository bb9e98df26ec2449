// The editor at scale, on the generated 15 MB word-processor document, ratios in one run:
// opening through the Open command into a shown window against a detached read, the selection
// mirror after select-all, typing and caret moves in the middle, the menu's Save against the
// writer alone, and the peak memory of opening.
//   bench_editor [paragraphs]
#include "RtfDocumentGenerator.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "controls/CommonDialog.h"
#include "controls/RichTextBox.h"
#include "document/frmDocument.h"
#include "rtf/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Answers every file dialog with one path.
class FixedDialog final : public CommonDialog
{
public:
    explicit FixedDialog(QString path) { fileName = std::move(path); }
    void ShowOpen() override {}
    void ShowSave() override {}
    void ShowPrinter() override {}
    QPrinter* hDC() override { return nullptr; }
};

// Notes the first paint of a widget.
class PaintWatch final : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

double statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

template <typename F> double median(int runs, F&& f)
{
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        v.push_back(ms(t));
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void key(QWidget* target, int k, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    const int paragraphs = argc > 1 ? std::max(100, atoi(argv[1])) : 20000;
    const benchdocs::GeneratedRtf doc = benchdocs::wordProcessorDocument(paragraphs);
    const QString path = dir.filePath(QStringLiteral("grande.vtl"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(doc.rtf);
    }
    std::printf("document: %d paragraphs, %.1f MB of RTF\n", paragraphs, doc.rtf.size() / 1e6);

    // Reading into a detached document, the reference for opening.
    const double detached = median(3, [&] {
        QTextDocument d;
        rtf::readInto(d, doc.rtf);
    });

    Module1::Main();
    auto* main = static_cast<frmMain*>(gMainForm);
    main->resize(900, 700);
    main->setCommonDialog(std::make_unique<FixedDialog>(path));
    QApplication::processEvents();

    // Open: the command, the load, the layout and the first paint of the text.
    auto* first = activeDocument(*main);
    PaintWatch watch;
    first->rtfText->viewport()->installEventFilter(&watch);
    resetPeak();
    const double rssBefore = statusKiB("VmRSS:");
    QElapsedTimer t;
    t.start();
    main->mnuFileOpen_Click();
    const double loadOnly = ms(t);
    while (!watch.painted)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double open = ms(t);

    // Responsiveness while the rest is laid out: the longest gap between 1 ms timer ticks,
    // until the laid-out height has stayed the same for two seconds.
    RichTextBox& rtf = *first->rtfText;
    double longestGap = 0;
    double laidOut = 0;
    {
        QElapsedTimer gap, stable;
        gap.start();
        stable.start();
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, ms(gap));
            gap.restart();
        });
        tick.start();
        qreal height = -1;
        while (stable.elapsed() < 2000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            // The scroll range grows as the lazy layout goes on; asking the layout for its size
            // would finish it at once.
            const qreal h = rtf.verticalScrollBar()->maximum();
            if (h != height) {
                height = h;
                laidOut = ms(t);
                stable.restart();
            }
        }
    }
    const double peakKiB = statusKiB("VmHWM:");
    // Whatever the lazy layout has left is finished before the per-keystroke figures.
    rtf.document()->documentLayout()->documentSize();
    QApplication::processEvents();

    // The mirror after select-all, and the whole select-all.
    rtf.selectAll();
    const double mirror = median(5, [&] { first->rtfText_SelChange(); });
    const double selectAll = median(5, [&] {
        QTextCursor c = rtf.textCursor();
        c.clearSelection();
        rtf.setTextCursor(c);
        rtf.selectAll();
    });

    // Typing and caret moves in the middle of the document.
    QTextCursor middle(rtf.document()->findBlockByNumber(rtf.document()->blockCount() / 2));
    middle.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    rtf.setTextCursor(middle);
    rtf.ensureCursorVisible();
    QApplication::processEvents();
    const double typing = median(21, [&] {
        key(&rtf, Qt::Key_A, QStringLiteral("a"));
        QApplication::processEvents();
    });
    const double typingKeyOnly = median(21, [&] { key(&rtf, Qt::Key_A, QStringLiteral("a")); });
    const double typingNoMirror = median(21, [&] {
        QTextCursor c = rtf.textCursor();
        c.insertText(QStringLiteral("a"));
    });
    QTextCursor elsewhere(rtf.document()->findBlockByNumber(rtf.document()->blockCount() / 3));
    const double insertElsewhere = median(21, [&] { elsewhere.insertText(QStringLiteral("a")); });
    std::printf("typing: key event alone %.2f ms, cursor insert alone %.2f ms, away from the "
                "caret %.2f ms\n",
                typingKeyOnly, typingNoMirror, insertElsewhere);
    const double caret = median(21, [&] {
        key(&rtf, Qt::Key_Right);
        QApplication::processEvents();
    });

    // The mirror's worst case: a selection that is the same throughout, walked to its end.
    rtf.selectAll();
    rtf.setSelBold(TriState::Set);
    rtf.setSelItalic(TriState::Set);
    rtf.setSelUnderline(TriState::Set);
    rtf.setSelAlignment(Alignment::Center);
    // Each run selects afresh, so the mirror walks the whole selection again.
    const double uniformMirror = median(5, [&] {
        QTextCursor c = rtf.textCursor();
        c.clearSelection();
        rtf.setTextCursor(c);
        rtf.selectAll();
    });

    // The menu's Save to the caption's path, against the writer alone.
    const double writer = median(3, [&] { rtf::write(*rtf.document()); });
    const double save = median(3, [&] { main->mnuFileSave_Click(); });

    std::printf("open through the command into a shown window: %8.1f ms (load %.1f ms)\n", open,
                loadOnly);
    std::printf("read into a detached document:                %8.1f ms   ratio %.2f (target 2)\n",
                detached, open / detached);
    std::printf("whole document laid out after:                %8.1f ms\n", laidOut);
    std::printf("longest event-loop gap until then:            %8.1f ms\n", longestGap);
    std::printf("peak memory while opening: %.0f MiB above %.0f MiB before, file %.1f MB\n",
                (peakKiB - rssBefore) / 1024, rssBefore / 1024, doc.rtf.size() / 1e6);
    std::printf("mirror after select-all:                      %8.2f ms (target 50)\n", mirror);
    std::printf("select-all and mirror, formatting throughout: %8.2f ms (target 50)\n",
                uniformMirror);
    std::printf("select-all with its mirror:                   %8.2f ms\n", selectAll);
    std::printf("typing a character in the middle:             %8.2f ms (target 5)\n", typing);
    std::printf("moving the caret in the middle:               %8.2f ms (target 5)\n", caret);
    std::printf("menu Save:                                    %8.1f ms\n", save);
    std::printf(
        "writer alone:                                 %8.1f ms   ratio %.2f (target 1.2)\n",
        writer, save / writer);
    main->close();
    return 0;
}
