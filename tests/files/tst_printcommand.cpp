/*
 * Runs the Print command against a scripted print dialog and checks both the dialog steps it
 * logged and the text of the PDF that came out. Each test sets the dialog's answer first, runs the
 * command, then compares the log with the expected step list. The text selection made beforehand
 * decides which flags and which part of the document are expected. A fresh main window and
 * temporary folder are built for each run, so neither the log nor the selection carries over.
 */
#include "Commands.h"
#include "FilesFixture.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTextCursor>

using namespace filetest;

namespace {
// A failure of the print dialog that is not the user's cancel (the platform's "Out of stack
// space").
constexpr int OtherDialogFailure = 28;

// The flags are written twice: 264 first, then the final value. With a selection the log therefore
// holds Flags=264 followed by Flags=265, and without one it holds Flags=264 two times.
QStringList printSteps(int flags)
{
    return {QStringLiteral("DialogTitle=Print"), QStringLiteral("CancelError=true"),
            QStringLiteral("Flags=264"),         QStringLiteral("Flags=%1").arg(flags),
            QStringLiteral("ShowPrinter"),       QStringLiteral("hDC")};
}

// Selects the first occurrence of the word. In the fixture text "beta" starts at 17, so the cursor
// runs from 17 to 21.
void select(RichTextBox& rtf, const QString& word)
{
    const int at = rtf.toPlainText().indexOf(word);
    QVERIFY(at >= 0);
    QTextCursor c = rtf.textCursor();
    c.setPosition(at);
    // The first setPosition moved anchor and position together; KeepAnchor now moves the position
    // alone, which is what makes a selection.
    c.setPosition(at + int(word.size()), QTextCursor::KeepAnchor);
    rtf.setTextCursor(c);
}
} // namespace

class PrintCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printsOnChosenPrinter_data();
    void printsOnChosenPrinter();
    void cancelPrintsNothing();
    void flagsAreSetAfreshOnEveryPrint();
    void otherDialogFailureStillPrints();
    void dialogKeepsWhatPrintSet();

private:
    QString path(const QString& name) const { return tmp->filePath(name); }

    // Declared before the fixture so that the folder outlives it on default destruction too, the
    // same order that cleanup() follows.
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<FilesFixture> f;
};

void PrintCommandTest::init()
{
    tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp->isValid());
    f = std::make_unique<FilesFixture>();
    QVERIFY(QTest::qWaitForWindowExposed(&f->main));
    // Each line has its own words, so the printed text shows which lines reached the paper.
    f->rtf().setPlainText(QStringLiteral("alpha first line\nbeta second line\ngamma third line"));
}

void PrintCommandTest::cleanup()
{
    // The window goes before the folder, and both go before the check that no top-level window is
    // still visible.
    f.reset();
    tmp.reset();
    QCOMPARE(testsupport::visibleTopLevels(), QStringList());
}

void PrintCommandTest::printsOnChosenPrinter_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");
    const QStringList all{"alpha", "beta", "gamma"};
    QTest::newRow("nothing selected: the whole document") << "Print"
                                                          << "" << 264 << all << QStringList();
    // The selection stops short of " line", so finding "line" in the output would mean that more
    // than the selection was printed.
    QTest::newRow("text selected: the selection only")
        << "Print"
        << "beta second" << 265 << QStringList{"beta second"}
        << QStringList{"alpha", "gamma", "line"};
    QTest::newRow("toolbar, nothing selected") << "toolbar Print"
                                               << "" << 264 << all << QStringList();
    QTest::newRow("toolbar, text selected")
        << "toolbar Print"
        << "gamma" << 265 << QStringList{"gamma"} << QStringList{"alpha"};
}

void PrintCommandTest::printsOnChosenPrinter()
{
    if (pdfToText().isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(QString, command);
    QFETCH(QString, selected);
    QFETCH(int, flags);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);
    if (!selected.isEmpty())
        select(f->rtf(), selected);
    const QString pdf = path(QStringLiteral("printed.pdf"));
    // The answer must be in place before the command runs, because the command shows the dialog
    // itself.
    f->dialog->choose(pdf);

    runCommand(f->main, command);

    QCOMPARE(f->dialog->log, printSteps(flags));
    QCOMPARE(f->dialog->shownFlags, QList<int>{flags});
    const QString text = pdfText(pdf);
    for (const QString& word : printed)
        QVERIFY2(text.contains(word), qPrintable(text));
    for (const QString& word : notPrinted)
        QVERIFY2(!text.contains(word), qPrintable(text));
    QVERIFY(f->messages->messages().isEmpty());
}

void PrintCommandTest::cancelPrintsNothing()
{
    // Gives the printer a file name so that an unwanted print would leave a file to find.
    f->dialog->printer.setOutputFileName(path(QStringLiteral("never.pdf")));
    f->dialog->cancel();
    runCommand(f->main, QStringLiteral("Print"));
    // The first five steps end with ShowPrinter; hDC is left out because a cancelled print must
    // not go on to ask for the printer.
    QCOMPARE(f->dialog->log, printSteps(264).mid(0, 5));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("never.pdf"))));
    QVERIFY(f->messages->messages().isEmpty());
}

void PrintCommandTest::flagsAreSetAfreshOnEveryPrint()
{
    if (pdfToText().isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    select(f->rtf(), QStringLiteral("alpha"));
    f->dialog->choose(path(QStringLiteral("one.pdf")));
    runCommand(f->main, QStringLiteral("Print"));
    QTextCursor c = f->rtf().textCursor();
    c.clearSelection();
    // textCursor() returns a copy, so the cleared selection takes effect once the cursor is set
    // back.
    f->rtf().setTextCursor(c);
    // Clears the step log alone; shownFlags keeps growing over both prints and ends as 265, 264.
    f->dialog->log.clear();
    f->dialog->choose(path(QStringLiteral("two.pdf")));

    runCommand(f->main, QStringLiteral("Print"));

    QCOMPARE(f->dialog->log, printSteps(264));
    QCOMPARE(f->dialog->shownFlags, (QList<int>{265, 264}));
    QVERIFY(pdfText(path(QStringLiteral("two.pdf"))).contains(QStringLiteral("gamma")));
}

void PrintCommandTest::otherDialogFailureStillPrints()
{
    if (pdfToText().isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // The dialog fails after the user had it print to this file earlier.
    const QString pdf = path(QStringLiteral("earlier.pdf"));
    f->dialog->printer.setOutputFormat(QPrinter::PdfFormat);
    f->dialog->printer.setOutputFileName(pdf);
    f->dialog->fail(OtherDialogFailure);

    runCommand(f->main, QStringLiteral("Print"));

    // Unlike a cancel, this failure leaves the full list, hDC included: the command goes on with
    // the printer as it was set up earlier.
    QCOMPARE(f->dialog->log, printSteps(264));
    QVERIFY(pdfText(pdf).contains(QStringLiteral("beta second line")));
    QVERIFY(f->messages->messages().isEmpty());
}

void PrintCommandTest::dialogKeepsWhatPrintSet()
{
    select(f->rtf(), QStringLiteral("beta"));
    // Cancelling needs no output file, and the properties set before the dialog was shown can
    // still be read afterwards.
    f->dialog->cancel();
    runCommand(f->main, QStringLiteral("Print"));
    QCOMPARE(f->dialog->DialogTitle(), QStringLiteral("Print"));
    QVERIFY(f->dialog->CancelError());
    QCOMPARE(f->dialog->Flags(), 265);
}

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
VANTOREL_TEST_MAIN(PrintCommandTest)
#include "tst_printcommand.moc"
