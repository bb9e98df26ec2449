/*
 * Prints a rich-text control to PDF files in a temporary folder and reads them back to check
 * paper, margins, page contents and what is left on disk. Before a test, init makes a new folder
 * and a control with 60 numbered paragraphs; printer then aims a QPrinter at an A5 file in that
 * folder, and SelPrint writes it. The paragraph numbers let countWords notice a lost or repeated
 * paragraph. Cancelling is tested from two sides: through the callback handed to SelPrint, and
 * through the PrintProgress dialog without any printing.
 */
#include "controls/ControlError.h"
#include "controls/PrintProgress.h"
#include "controls/RichTextBox.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

namespace {

// Paragraphs "W1 …", "W2 …" of some lines each.
QString paragraphs(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("W%1 ").arg(i) + QStringLiteral("parola di prova ").repeated(15);
    // Joining puts no break after the last line, so no empty paragraph follows it.
    return out.join(u'\n');
}

// Counts words that start with the prefix and have a digit as second character, so it suits
// one-letter prefixes: with "W", "W12" counts and "parola" does not. The size is tested before
// text[1] is read, since a word can be a single letter.
int countWords(const std::vector<pdftext::Page>& pdf, const QString& prefix)
{
    int n = 0;
    for (const pdftext::Page& page : pdf) {
        for (const pdftext::Word& w : page.words)
            n += w.text.startsWith(prefix) && w.text.size() > 1 && w.text[1].isDigit();
    }
    return n;
}

} // namespace

// Printing from the rich-text control: through the paginator, on the printer's paper for a
// document without a page setup, to PDF files written whole or not at all.
class TestPrinting : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void wholeDocumentOnPrinterPaper();
    void selectionPrintsAsADocumentOfItsOwn();
    void cancelledPdfLeavesWhatWasThere();
    void unwritablePdfFails();
    void progressDialogCancels();

private:
    void printer(QPrinter& p, const QString& name);
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<RichTextBox> box;
};

void TestPrinting::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    box = std::make_unique<RichTextBox>();
    box->setPlainText(paragraphs(60));
}

void TestPrinting::cleanup()
{
    // The control goes first, so a window still visible afterwards was left behind by the test.
    box.reset();
    QCOMPARE(testsupport::visibleTopLevels(), QStringList());
}

// Sets the paper to A5 so that a page of that size can be traced to the printer. The name is
// joined to the temporary folder's path, but folders inside the name are not created.
void TestPrinting::printer(QPrinter& p, const QString& name)
{
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(dir->filePath(name));
    p.setPageSize(QPageSize(QPageSize::A5));
}

void TestPrinting::wholeDocumentOnPrinterPaper()
{
    QPrinter p(QPrinter::HighResolution);
    printer(p, QStringLiteral("all.pdf"));
    QVERIFY(!box->documentPaper().isValid());
    box->SelPrint(p);
    const auto pdf = pdftext::read(p.outputFileName());
    QVERIFY(pdf.size() >= 4);
    // A5 is 148 x 210 mm, or about 419.5 x 595.3 points.
    for (const pdftext::Page& page : pdf)
        QVERIFY(qAbs(page.size.width() - 419.5) < 1 && qAbs(page.size.height() - 595.3) < 1);
    // every paragraph once, none cut in two between pages
    QCOMPARE(countWords(pdf, QStringLiteral("W")), 60);
    const pdftext::Word* first = pdf[0].find(QStringLiteral("W1"));
    QVERIFY(first);
    // Margins of one inch are 72 points; the 3 points allow for the gap between a glyph's box and
    // the line's edge.
    QVERIFY(qAbs(first->box.left() - 72) < 3);
    QVERIFY(qAbs(first->box.top() - 72) < 3);
    for (const pdftext::Page& page : pdf) {
        for (const pdftext::Word& w : page.words)
            QVERIFY(w.box.top() >= 69 && w.box.bottom() <= 595.3 - 72 + 3);
    }
}

void TestPrinting::selectionPrintsAsADocumentOfItsOwn()
{
    const QString text = box->toPlainText();
    // The space after the number keeps the match exact. The selection runs from the start of W30
    // to the start of W32, so it holds two paragraphs, W30 and W31.
    const int from = int(text.indexOf(QStringLiteral("W30 ")));
    const int to = int(text.indexOf(QStringLiteral("W32 ")));
    QTextCursor c = box->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
    QPrinter p(QPrinter::HighResolution);
    printer(p, QStringLiteral("selection.pdf"));
    box->SelPrint(p);
    const auto pdf = pdftext::read(p.outputFileName());
    QVERIFY(!pdf.empty());
    QCOMPARE(countWords(pdf, QStringLiteral("W")), 2);
    const pdftext::Word* first = pdf[0].find(QStringLiteral("W30"));
    QVERIFY(first);
    // The selection starts at the top margin of its own first page, not at the height W30 has in
    // the whole document.
    QVERIFY(qAbs(first->box.top() - 72) < 3);
    QVERIFY(pdf.back().find(QStringLiteral("W31")));
}

void TestPrinting::cancelledPdfLeavesWhatWasThere()
{
    QPrinter p(QPrinter::HighResolution);
    printer(p, QStringLiteral("earlier.pdf"));
    {
        // The block closes the file, so its content is on disk before printing begins.
        QFile earlier(p.outputFileName());
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier content");
    }
    int pagesSeen = 0;
    // Returning false at the second page cancels the job. Calls with a total of 0 carry no page
    // count and leave pagesSeen alone.
    box->SelPrint(p, [&](int done, int total) {
        if (total > 0)
            pagesSeen = done;
        return done < 2;
    });
    QCOMPARE(pagesSeen, 2);
    QFile after(p.outputFileName());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("earlier content"));
    // Nothing else may remain in the folder, such as a half-written file under another name.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"earlier.pdf"});
}

void TestPrinting::unwritablePdfFails()
{
    QPrinter p(QPrinter::HighResolution);
    printer(p, QStringLiteral("no/such/folder/out.pdf"));
    QVERIFY_THROWS_EXCEPTION(ControlError, box->SelPrint(p));
    QVERIFY(!QFile::exists(p.outputFileName()));
}

void TestPrinting::progressDialogCancels()
{
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    {
        // The inner block ends the progress object, and its dialog with it, before the owner
        // window closes.
        PrintProgress progress(&owner, true);
        // The dialog appears once the work has lasted a moment.
        QTRY_VERIFY_WITH_TIMEOUT(
            progress(0, 0) && qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()),
            5000);
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Stampa"));
        QVERIFY(progress(3, 40));
        QCOMPARE(dialog->value(), 3);
        QCOMPARE(dialog->maximum(), 40);
        const QLabel* label = dialog->findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Creazione del PDF in corso..."));
        QPushButton* cancel = dialog->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Annulla"));
        cancel->click();
        // The click is reported by the next call, whose false result is what tells the printing to
        // stop.
        QVERIFY(!progress(4, 40));
        QVERIFY(progress.wasCanceled());
    }
    owner.close();
}

VANTOREL_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
