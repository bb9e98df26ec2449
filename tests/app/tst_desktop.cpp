// Files reaching the editor from the desktop: named on the command line, dropped from the
// file manager.
#include "app/Module1.h"
#include "app/frmMain.h"
#include "controls/RichTextBox.h"
#include "controls/Toolbar.h"
#include "document/frmDocument.h"
#include "files/FileCommands.h"
#include "support/MemorySettingsStore.h"
#include "support/RecordingMessageBox.h"
#include "support/TestSupport.h"

#include <QDropEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

namespace {
// Returns true only if the file opens and every byte is accepted; the QFile destructor flushes and
// closes it, so the path can be opened as soon as this returns.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The defaulted equality lets QCOMPARE check whole lists, so a wrong caption, a wrong text, an
// extra window or a different order each fail the test.
struct Window
{
    QString caption;
    QString text;
    bool operator==(const Window&) const = default;
};

// subWindowList() defaults to creation order, so the result follows the order of opening. The text
// is trimmed so that a closing paragraph break does not count as a difference.
QList<Window> documents(const frmMain& m)
{
    QList<Window> out;
    for (QMdiSubWindow* sub : m.mdiArea->subWindowList()) {
        if (auto* doc = qobject_cast<frmDocument*>(sub->widget()))
            out.append({doc->Caption(), doc->rtfText->toPlainText().trimmed()});
    }
    return out;
}

// QTest finds this by argument-dependent lookup when a comparison fails, and frees the result with
// delete[], hence qstrdup.
char* toString(const Window& w)
{
    return qstrdup(qPrintable(w.caption + QStringLiteral(": ") + w.text));
}

// Drags `data` to `pos` of `widget` and drops it there. As the windowing system does, the
// events go to the nearest widget, from the one under the pointer up, that takes drops.
bool dropOn(QWidget* widget, QPoint pos, QMimeData* data)
{
    while (widget && !widget->acceptDrops()) {
        // Map before climbing, since mapToParent() needs the child: with a child at (10, 20), the
        // point (2, 2) becomes (12, 22) in its parent.
        pos = widget->mapToParent(pos);
        widget = widget->parentWidget();
    }
    if (!widget)
        return false;
    // A widget has to accept the enter event before it is offered the move and the drop, so a
    // refused enter ends the drag here.
    QDragEnterEvent enter(pos, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(pos, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

// What a file manager offers for dragged files: their addresses, and their paths as text.
QMimeData* filesDragged(const QStringList& paths)
{
    // The caller owns the result; the tests hold it in a unique_ptr that outlives the drop.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    data->setText(paths.join(u'\n'));
    return data;
}
} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

    MemorySettingsStore store;
    QTemporaryDir tmp;
    RecordingMessageBox* messages = nullptr;

    // The space after \ansi ends the control word and is not part of the text, so "la prima" reads
    // back exactly. Braces or backslashes in `words` would be taken as RTF. The returned path is
    // also the caption the tests expect.
    QString file(const char* name, const QByteArray& words)
    {
        const QString path = tmp.filePath(QString::fromLatin1(name));
        writeFile(path, "{\\rtf1\\ansi " + words + "}");
        return path;
    }

    frmMain* start(const QStringList& files)
    {
        Module1::Main(&store, files);
        return static_cast<frmMain*>(gMainForm);
    }

private slots:
    // The raw pointer has to be taken before the move, which leaves `box` empty. From then on
    // `messages` does not own what it points to, and is meant for use only until cleanup()
    // replaces the box.
    void init()
    {
        store = MemorySettingsStore();
        auto box = std::make_unique<RecordingMessageBox>();
        messages = box.get();
        files::setMessageBox(std::move(box));
    }

    // Waits until no top-level window is visible, so windows of one test cannot be counted in the
    // next. The recording box stays installed meanwhile and catches messages raised while closing.
    void cleanup()
    {
        if (gMainForm)
            static_cast<frmMain*>(gMainForm)->close();
        QTRY_VERIFY(testsupport::visibleTopLevels().isEmpty());
        files::setMessageBox(nullptr);
    }

    void filesNamedAtStartOpenInOrder()
    {
        const QString first = file("prima.vtl", "la prima");
        const QString second = file("seconda.rtf", "la seconda");
        frmMain* m = start({first, second});
        QCOMPARE(documents(*m), (QList<Window>{{first, "la prima"}, {second, "la seconda"}}));
        // The file named last ends up as the active window.
        QCOMPARE(m->ActiveForm()->windowTitle(), second);
        QVERIFY(messages->messages().isEmpty());
        // Their windows took numbers 1 and 2; no "Document 1" was made besides them.
        m->mnuFileNew->trigger();
        QCOMPARE(m->ActiveForm()->windowTitle(), QStringLiteral("Document 3"));
    }

    void aFileThatCannotBeReadIsReportedAndTheOthersOpen()
    {
        const QString first = file("prima.vtl", "la prima");
        const QString missing = tmp.filePath(QStringLiteral("assente.vtl"));
        const QString notRtf = tmp.filePath(QStringLiteral("appunti.rtf"));
        // Written without file(), so it lacks the RTF header: this file exists but is not RTF,
        // while `missing` does not exist at all.
        QVERIFY(writeFile(notRtf, "solo testo"));
        const QString last = file("ultima.vtl", "l'ultima");
        frmMain* m = start({first, missing, notRtf, last});
        QTRY_COMPARE(documents(*m), (QList<Window>{{first, "la prima"}, {last, "l'ultima"}}));
        QCOMPARE(messages->messages().size(), 2);
        for (const QString& path : {missing, notRtf}) {
            // Messages come in command-line order: 0 for the missing file, 1 for the one that is
            // not RTF. Only the start of the prompt is compared, as the reason after the line
            // break may vary.
            const qsizetype i = path == missing ? 0 : 1;
            QVERIFY(messages->messages()[i].prompt.startsWith(
                QStringLiteral("Impossibile aprire il file \"%1\".\n").arg(path)));
            QCOMPARE(messages->messages()[i].title, QStringLiteral("Vantorel"));
        }
    }

    void noFileOpensLeavesOneEmptyDocument()
    {
        frmMain* m = start({tmp.filePath(QStringLiteral("assente.vtl"))});
        QTRY_COMPARE(m->mdiArea->subWindowList().size(), 1);
        // Together with the window count above, this shows that the one window is a frmDocument.
        QCOMPARE(documents(*m).size(), 1);
        QVERIFY(documents(*m).first().caption.startsWith(QStringLiteral("Document ")));
        QVERIFY(documents(*m).first().text.isEmpty());
        QCOMPARE(messages->messages().size(), 1);
    }

    void filesDroppedOnTheMainWindowOpen_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("the client area's background") << "area";
        QTest::newRow("a document window's margin") << "margin";
        QTest::newRow("the toolbar") << "toolbar";
    }

    void filesDroppedOnTheMainWindowOpen()
    {
        QFETCH(QString, where);
        frmMain* m = start({});
        QVERIFY(QTest::qWaitForWindowExposed(m));
        const QString first = file("prima.vtl", "la prima");
        const QString second = file("seconda.RTF", "la seconda");
        const QString other = tmp.filePath(QStringLiteral("immagine.png"));
        QWidget* target = m->mdiArea->viewport();
        // Two pixels in from the bottom right corner, away from the document window; a 400 by 300
        // viewport gives (398, 298).
        QPoint at(target->width() - 2, target->height() - 2);
        if (where == QLatin1String("margin")) {
            target = m->ActiveForm();
            at = QPoint(2, 2);
        } else if (where == QLatin1String("toolbar")) {
            target = m->tbToolBar;
            at = QPoint(2, 2);
        }
        QVERIFY(target->rect().contains(at));
        // The image sits between the two documents to show that it is skipped without a message
        // and without stopping the rest. The upper-case suffix of `second` has to be recognised
        // too.
        std::unique_ptr<QMimeData> data(filesDragged({first, other, second}));

        QVERIFY(dropOn(target, at, data.get()));

        QList<Window> expected;
        expected.append({QStringLiteral("Document 1"), QString()});
        expected.append({first, QStringLiteral("la prima")});
        expected.append({second, QStringLiteral("la seconda")});
        QTRY_COMPARE(documents(*m), expected);
        QVERIFY(messages->messages().isEmpty());
    }

    void otherFilesAreRefused()
    {
        frmMain* m = start({});
        QVERIFY(QTest::qWaitForWindowExposed(m));
        std::unique_ptr<QMimeData> data(
            filesDragged({tmp.filePath(QStringLiteral("immagine.png"))}));
        // False means that no widget up the parent chain took drops, or that the one reached
        // refused the data.
        QVERIFY(!dropOn(m->mdiArea->viewport(), QPoint(2, 2), data.get()));
        QCOMPARE(m->mdiArea->subWindowList().size(), 1);
    }

    void filesDroppedOnTheTextAreTheTextsBusiness()
    {
        frmMain* m = start({});
        QVERIFY(QTest::qWaitForWindowExposed(m));
        const QString first = file("prima.vtl", "la prima");
        RichTextBox* text = static_cast<frmDocument*>(m->ActiveForm())->rtfText;
        std::unique_ptr<QMimeData> data(filesDragged({first}));

        dropOn(text->viewport(), QPoint(4, 4), data.get());
        // Gives an opening queued by the drop the chance to happen, so that the window count below
        // would reveal it.
        QCoreApplication::processEvents();

        QCOMPARE(m->mdiArea->subWindowList().size(), 1);
        // The path comes from the text half of the dragged data and is inserted as plain words.
        QCOMPARE(text->toPlainText(), first);
    }
};

VANTOREL_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
