/*
 * Runs vantorel-convert as a separate process and judges it by its exit code, its two output
 * streams and the files it leaves. Each test gets a new temporary folder from init(), and those
 * that need input files of their own write them there and run the converter in it, so relative
 * paths land in that folder. The tests expect 0 for success, even with warnings, 1 when a file
 * could not be converted and 2 for a wrong command line. PDFs are read back with poppler's tools
 * and one ODT with LibreOffice, so those programs must be installed.
 */
#include "support/PdfText.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

struct Outcome
{
    // Stays -1 when the converter did not start, crashed or ran out of time, which matches none of
    // the codes the tests expect.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Outcome runConvert(const QStringList& arguments, const QByteArray& input = {},
                   const QString& workingDirectory = {})
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(VANTOREL_BIN_DIR "/vantorel-convert"), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Gives the converter its end of file; without it a run that reads standard input would wait
    // for more until the time-out.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// A file that cannot be opened reads as empty. The tests notice, because the contents they look
// for are not empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An RTF document of `paragraphs` paragraphs, a few lines each, of bold and italic runs.
QByteArray rtfDocument(int paragraphs, const QByteArray& tag)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs22 ";
    for (int i = 1; i <= paragraphs; ++i) {
        // Tag and number form one word, such as Q1 or Q80, by which a test sees that the first and
        // the last paragraph came through. The ten repeats make a paragraph a little over 200
        // characters long.
        rtf += tag + QByteArray::number(i) + " {\\b grassetto} e {\\i corsivo} " +
               QByteArray("parole di una riga ").repeated(10) + "\\par\n";
    }
    return rtf + "}";
}

QString fixture(const QString& name)
{
    return QStringLiteral(VANTOREL_TEST_DATA "/pages/") + name;
}

// The mark stands right after the word, smaller and raised: its top near the word's, its
// bottom well above the word's baseline.
bool raisedMarkAfter(const pdftext::Page& page, const QString& word, const QString& mark)
{
    // Only the first word with this text on the page is looked at, so the word should be one that
    // occurs once.
    const pdftext::Word* w = page.find(word);
    if (!w)
        return false;
    // Measures are in points with y growing downwards. The mark may begin up to half a point
    // before the word's right edge and less than 3 points after it. For a word whose box runs from
    // 100 down to 114, a mark from 100 to 109 counts as raised, while one from 100 to 113 does
    // not, since its bottom must lie above 112.
    return std::any_of(page.words.begin(), page.words.end(), [&](const pdftext::Word& m) {
        return m.text == mark && m.box.left() >= w->box.right() - 0.5 &&
               m.box.left() - w->box.right() < 3 && qAbs(m.box.top() - w->box.top()) < 3 &&
               m.box.bottom() < w->box.bottom() - 2;
    });
}

bool isOneLine(const QByteArray& text)
{
    // An empty text fails this, and so does a line without its newline or one followed by a blank
    // line.
    return text.endsWith('\n') && text.count('\n') == 1;
}

} // namespace

class TestConvert : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void help();
    void version();
    void usageErrors_data();
    void usageErrors();
    void unreadableInputLeavesOutputUntouched_data();
    void unreadableInputLeavesOutputUntouched();
    void unwritableOutput();
    void outputFormatFromExtension_data();
    void outputFormatFromExtension();
    void plainTextJoinsParagraphsAndLines();
    void standardInputToStandardOutput();
    void rtfRoundTripThroughFiles();
    void brokenKeptGroupClosedWithWarning();
    void overwritesExistingOutput();
    void writesPdf_data();
    void writesPdf();
    void unwritablePdfLeavesNothing();
    void pdfPagesHaveTheirPaperAndMargins_data();
    void pdfPagesHaveTheirPaperAndMargins();
    void pdfShowsTheDocumentsParts();
    void senselessPageSetupWarns_data();
    void senselessPageSetupWarns();
    void batchGoesOnPastFailures();
    void batchInParallelEqualsOneByOne();
    void odtReadByLibreOffice();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void TestConvert::init()
{
    // Qt Test calls init() before each test and each data row. Replacing the pointer deletes the
    // previous folder with its contents, so no row sees files left by another.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestConvert::help()
{
    const Outcome r = runConvert({QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    // Only this opening is pinned; the text after it can change without touching the test.
    QVERIFY(r.out.startsWith("Usage: vantorel-convert [--from FMT] [--to FMT] INPUT [OUTPUT]"));
    QVERIFY(r.err.isEmpty());
}

void TestConvert::version()
{
    const Outcome r = runConvert({QStringLiteral("--version")});
    QCOMPARE(r.exitCode, 0);
    // Checks the form, three numbers and a newline, and leaves the version itself open, so that a
    // new release does not break the test.
    QVERIFY2(QRegularExpression(QStringLiteral("^vantorel-convert \\d+\\.\\d+\\.\\d+\\n$"))
                 .match(QString::fromUtf8(r.out))
                 .hasMatch(),
             r.out.constData());
}

void TestConvert::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no arguments") << QStringList();
    // Without --outdir the command takes one input and at most one output.
    QTest::newRow("three paths") << QStringList{"a.txt", "b.rtf", "c.rtf"};
    QTest::newRow("unknown option") << QStringList{"--colour", "a.txt", "b.rtf"};
    QTest::newRow("unknown output format") << QStringList{"--to", "doc", "a.txt"};
    // PDF can be written, as writesPdf() shows, but it is no input format.
    QTest::newRow("unknown input format") << QStringList{"--from", "pdf", "a.txt", "b.rtf"};
    QTest::newRow("output extension unknown") << QStringList{"a.txt", "b.xyz"};
    // With no output path there is no extension to take the format from, so --to is required.
    QTest::newRow("standard output without --to") << QStringList{"a.txt"};
    QTest::newRow("--to without its value") << QStringList{"a.txt", "--to"};
}

void TestConvert::usageErrors()
{
    QFETCH(QStringList, arguments);
    // The input exists, so it is not what is wrong: a missing input gives 1, as the next test
    // expects, and a wrong command line gives 2.
    writeFile(dir->filePath(QStringLiteral("a.txt")), "text");
    const Outcome r = runConvert(arguments, {}, dir->path());
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.startsWith("vantorel-convert: "));
    QVERIFY(r.out.isEmpty());
    // Several rows name b.rtf as a path; the command line has to be refused before anything is
    // created there.
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("b.rtf"))));
}

void TestConvert::unreadableInputLeavesOutputUntouched_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("missing input") << QStringList{"missing.rtf", "out.txt"};
    // --from settles the format, so what is left to fail is reading the folder.
    QTest::newRow("input is a folder") << QStringList{"--from", "txt", "sub", "out.txt"};
    QTest::newRow("text that is not RTF read as RTF")
        << QStringList{"--from", "rtf", "plain.txt", "out.txt"};
    // Here the extension alone makes the converter expect RTF; in the row above it is --from,
    // against a .txt extension.
    QTest::newRow("RTF extension on plain text") << QStringList{"plain.rtf", "out.txt"};
}

void TestConvert::unreadableInputLeavesOutputUntouched()
{
    QFETCH(QStringList, arguments);
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("sub")));
    writeFile(dir->filePath(QStringLiteral("plain.txt")), "just words");
    writeFile(dir->filePath(QStringLiteral("plain.rtf")), "just words");
    const QByteArray before = "existing content\n";
    writeFile(dir->filePath(QStringLiteral("out.txt")), before);
    const Outcome r = runConvert(arguments, {}, dir->path());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(isOneLine(r.err), r.err.constData());
    QVERIFY(r.err.startsWith("vantorel-convert: "));
    QCOMPARE(readFile(dir->filePath(QStringLiteral("out.txt"))), before);
    // The three are plain.txt, plain.rtf and out.txt; a fourth would be a temporary file left
    // behind. The folder sub is not counted.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), 3);
}

void TestConvert::unwritableOutput()
{
    writeFile(dir->filePath(QStringLiteral("a.txt")), "text");
    // The folder no/such does not exist, and the converter must report that instead of creating
    // it. The --outdir folder of the batch tests is different: it is made on demand.
    const Outcome r =
        runConvert({QStringLiteral("a.txt"), QStringLiteral("no/such/out.rtf")}, {}, dir->path());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(isOneLine(r.err), r.err.constData());
}

void TestConvert::outputFormatFromExtension_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("options");
    // The first bytes are enough to tell one format from another, and the rest of the output can
    // vary.
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("rtf") << QStringLiteral("out.rtf") << QStringList() << QByteArray("{\\rtf1");
    QTest::newRow("vtl is rtf") << QStringLiteral("out.vtl") << QStringList()
                                << QByteArray("{\\rtf1");
    QTest::newRow("html") << QStringLiteral("out.html") << QStringList()
                          << QByteArray("<!DOCTYPE HTML");
    QTest::newRow("md") << QStringLiteral("out.md") << QStringList() << QByteArray("# Title");
    QTest::newRow("txt") << QStringLiteral("out.txt") << QStringList() << QByteArray("Title\n");
    // The file keeps the name out.txt but holds RTF.
    QTest::newRow("--to wins over the extension")
        << QStringLiteral("out.txt") << QStringList{"--to", "rtf"} << QByteArray("{\\rtf1");
}

void TestConvert::outputFormatFromExtension()
{
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, start);
    // The heading separates the two plainest formats: Markdown output keeps its # mark, while
    // plain text begins with the bare word Title.
    writeFile(dir->filePath(QStringLiteral("in.md")), "# Title\n\nSome **bold** words.\n");
    const Outcome r =
        runConvert(options + QStringList{QStringLiteral("in.md"), output}, {}, dir->path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    const QByteArray written = readFile(dir->filePath(output));
    QVERIFY2(written.startsWith(start), written.left(200).constData());
}

void TestConvert::plainTextJoinsParagraphsAndLines()
{
    // The bytes C3 A9 are an accented e in UTF-8, so the test also shows that the encoding
    // survives on the way in and out.
    const QByteArray html = "<html><body><p>one<br>two</p><p>three \xC3\xA9</p>"
                            "<table><tr><td>c1</td><td>c2</td></tr></table></body></html>";
    const Outcome r =
        runConvert({QStringLiteral("--from"), QStringLiteral("html"), QStringLiteral("--to"),
                    QStringLiteral("txt"), QStringLiteral("-")},
                   html);
    QCOMPARE(r.exitCode, 0);
    // A line break inside a paragraph, the end of a paragraph and the end of a table cell each
    // give one newline, so the two cells of a single row come out as two lines.
    QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("one\ntwo\nthree \u00E9\nc1\nc2\n"));
}

void TestConvert::standardInputToStandardOutput()
{
    // No --from is given, and the input does not open the way RTF does, so it is taken for plain
    // text.
    const Outcome r = runConvert(
        {QStringLiteral("--to"), QStringLiteral("rtf"), QStringLiteral("-"), QStringLiteral("-")},
        "first\nsecond {braced}\n");
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    QVERIFY(r.out.contains(" first}{\\f0\\fs18 \\par}"));
    // Braces delimit groups in RTF, so those that belong to the text must come out with a
    // backslash before them.
    QVERIFY(r.out.contains(" second \\{braced\\}}{\\f0\\fs18 \\par}"));
}

void TestConvert::brokenKeptGroupClosedWithWarning()
{
    // The note is never closed: it is closed where the input ends, and said so.
    const Outcome r =
        runConvert({QStringLiteral("--to"), QStringLiteral("rtf"), QStringLiteral("-")},
                   "{\\rtf1 prima{\\footnote nota{\\b grassetto");
    // Damage that can be mended is a warning, not a failure, so the exit code stays 0.
    QCOMPARE(r.exitCode, 0);
    QVERIFY(isOneLine(r.err));
    // Where a message would name the input file, it says "standard input".
    QVERIFY(
        r.err.startsWith("vantorel-convert: standard input: warning: a kept group is not closed"));
    // The two added braces close the bold group and then the footnote, before the paragraph ends;
    // otherwise the paragraph mark would fall inside the note.
    QVERIFY(r.out.contains("{\\footnote nota{\\b grassetto}}\\par"));
}

void TestConvert::rtfRoundTripThroughFiles()
{
    // Each part could be lost in its own way: an accented letter that Windows-1252 has, a Cyrillic
    // one that it lacks, an emoji beyond 16 bits, which RTF has to write as two units, an empty
    // line, and a last line without a newline.
    const QByteArray text = "Caf\xC3\xA9 \xD0\xAF \xF0\x9F\x98\x80\nsecond line\n\nlast";
    writeFile(dir->filePath(QStringLiteral("in.txt")), text);
    Outcome r = runConvert({QStringLiteral("in.txt"), QStringLiteral("doc.vtl")}, {}, dir->path());
    QCOMPARE(r.exitCode, 0);
    r = runConvert({QStringLiteral("doc.vtl"), QStringLiteral("back.txt")}, {}, dir->path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(dir->filePath(QStringLiteral("back.txt"))), text);
    // Standard input is recognised as RTF by its content.
    r = runConvert({QStringLiteral("--to"), QStringLiteral("txt"), QStringLiteral("-")},
                   readFile(dir->filePath(QStringLiteral("doc.vtl"))));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, text);
}

void TestConvert::overwritesExistingOutput()
{
    writeFile(dir->filePath(QStringLiteral("in.txt")), "new text");
    // The old content is longer than the new, so a write that did not truncate the file would
    // leave its tail behind.
    writeFile(dir->filePath(QStringLiteral("out.txt")), "old text that is longer");
    const Outcome r =
        runConvert({QStringLiteral("in.txt"), QStringLiteral("out.txt")}, {}, dir->path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(dir->filePath(QStringLiteral("out.txt"))), QByteArray("new text"));
    // Just in.txt and out.txt: no backup or temporary file may stay beside them.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), 2);
}

void TestConvert::writesPdf_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::newRow("by the output's extension") << QStringList{"in.rtf", "out.pdf"} << "out.pdf";
    QTest::newRow("by --to") << QStringList{"--to", "pdf", "in.rtf", "out.bin"} << "out.bin";
    // The RTF source is printed as it stands, control words included; Q1 and Q80 are still words
    // in it.
    QTest::newRow("from plain text")
        << QStringList{"--from", "txt", "in.rtf", "out.pdf"} << "out.pdf";
}

void TestConvert::writesPdf()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    // Eighty paragraphs fill several pages, so breaking the text into pages is tested too.
    writeFile(dir->filePath(QStringLiteral("in.rtf")), rtfDocument(80, "Q"));
    const Outcome r = runConvert(arguments, {}, dir->path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray()); // no progress when standard error is not a terminal
    const auto pdf = pdftext::read(dir->filePath(output));
    QVERIFY(pdf.size() >= 3);
    // pdfinfo counts the pages on its own, which shows that read() missed none.
    QCOMPARE(pdftext::pageCount(dir->filePath(output)), int(pdf.size()));
    QVERIFY(pdf.front().find(QStringLiteral("Q1")) || pdf.front().has(QStringLiteral("Q1")));
    QVERIFY(pdf.back().has(QStringLiteral("Q80")));
}

void TestConvert::unwritablePdfLeavesNothing()
{
    writeFile(dir->filePath(QStringLiteral("in.rtf")), rtfDocument(3, "Q"));
    const Outcome r =
        runConvert({QStringLiteral("in.rtf"), QStringLiteral("no/such/out.pdf")}, {}, dir->path());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(isOneLine(r.err), r.err.constData());
    QVERIFY(r.err.contains("no/such/out.pdf"));
    // Lists folders as well as files, so a folder "no" made on the way to the failure would show
    // up too.
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"in.rtf"});
}

void TestConvert::pdfPagesHaveTheirPaperAndMargins_data()
{
    QTest::addColumn<QString>("input");
    // Counted from 0, as an index into the pages read back.
    QTest::addColumn<int>("page");
    QTest::addColumn<QSizeF>("paper"); // points
    QTest::addColumn<QString>("firstWord");
    QTest::addColumn<QPointF>("margins"); // left and top, points
    // Margins are measured from the corner of the paper: 108 and 54 points are 1.5 and 0.75
    // inches.
    QTest::newRow("A4, margins wider than a header")
        << "report.rtf" << 0 << QSizeF(595, 842) << "Apertura" << QPointF(108, 54);
    QTest::newRow("after a page break, under the running header")
        << "report.rtf" << 1 << QSizeF(595, 842) << "Secondo" << QPointF(108, 54);
    // 792 by 612 points is US Letter on its side, 11 by 8.5 inches at 72 points to the inch.
    // Together with the next row it shows that paper and margins change with the section and
    // change back.
    QTest::newRow("landscape section")
        << "sections.rtf" << 1 << QSizeF(792, 612) << "Orizzontale" << QPointF(36, 72);
    QTest::newRow("portrait again with its own margins")
        << "sections.rtf" << 2 << QSizeF(595, 842) << "Ancora" << QPointF(72, 144);
}

void TestConvert::pdfPagesHaveTheirPaperAndMargins()
{
    QFETCH(QString, input);
    QFETCH(int, page);
    QFETCH(QSizeF, paper);
    QFETCH(QString, firstWord);
    QFETCH(QPointF, margins);
    const QString output = dir->filePath(QStringLiteral("out.pdf"));
    const Outcome r = runConvert({fixture(input), output});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    const auto pdf = pdftext::read(output);
    QCOMPARE(pdftext::pageCount(output), int(pdf.size()));
    // Guards the index below, which would run past the end if pages were missing.
    QVERIFY(page < int(pdf.size()));
    const pdftext::Page& p = pdf[size_t(page)];
    // A4 is really about 595.28 by 841.89 points, so the whole numbers in the table need some
    // tolerance.
    QVERIFY2(qAbs(p.size.width() - paper.width()) < 1 && qAbs(p.size.height() - paper.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(p.size.width()).arg(p.size.height())));
    // find() returns the first exact match on the page, so a word used in the table must not stand
    // in the running header as well.
    const pdftext::Word* first = p.find(firstWord);
    QVERIFY2(first, qPrintable(p.text()));
    QVERIFY2(qAbs(first->box.left() - margins.x()) < 2 && qAbs(first->box.top() - margins.y()) < 3,
             qPrintable(QStringLiteral("%1, %2").arg(first->box.left()).arg(first->box.top())));
}

void TestConvert::pdfShowsTheDocumentsParts()
{
    const QString output = dir->filePath(QStringLiteral("report.pdf"));
    const Outcome r = runConvert({fixture(QStringLiteral("report.rtf")), output});
    QCOMPARE(r.exitCode, 0);
    const auto pdf = pdftext::read(output);
    // The indexes 0 to 2 used from here on rest on this check.
    QCOMPARE(int(pdf.size()), 3);
    // The title page has its own header and footer; the others the running ones.
    QVERIFY(pdf[0].has(QStringLiteral("Frontespizio del rapporto")));
    QVERIFY2(pdf[0].has(QStringLiteral("Prima pagina 1")), qPrintable(pdf[0].text()));
    // has() minds the case: "Prima pagina 1" in the title page's footer does not count as
    // "Pagina", which would mean that the running footer is there.
    QVERIFY(!pdf[0].has(QStringLiteral("Intestazione")) && !pdf[0].has(QStringLiteral("Pagina")));
    for (int i = 1; i < 3; ++i) {
        const pdftext::Page& page = pdf[size_t(i)];
        QVERIFY(!page.has(QStringLiteral("Frontespizio")) && !page.has(QStringLiteral("Prima")));
        QVERIFY(page.has(QStringLiteral("Intestazione corrente")));
        // Pages are numbered from 1 in print, so i = 1 expects "Pagina 2 di 3".
        QVERIFY2(page.has(QStringLiteral("Pagina %1 di 3").arg(i + 1)), qPrintable(page.text()));
    }
    // Hidden text and comments are kept in the file, never printed.
    for (const pdftext::Page& page : pdf) {
        QVERIFY(!page.has(QStringLiteral("nascoste")));
        QVERIFY(!page.has(QStringLiteral("Commento")));
    }
    QVERIFY(pdf[0].has(QStringLiteral("Apertura del rapporto, sul primo foglio.")));
    QVERIFY(pdf[0].has(QStringLiteral("Un commento qui e basta.")));
    // The footnote at the foot of its reference's page, its mark raised in the text.
    const pdftext::Page& second = pdf[1];
    QVERIFY2(raisedMarkAfter(second, QStringLiteral("nota"), QStringLiteral("1")),
             qPrintable(second.text()));
    QVERIFY(second.has(QStringLiteral("1 Testo della nota a pie di pagina.")));
    // The phrase found just above contains this word, so the pointer is not null.
    const pdftext::Word* note = second.find(QStringLiteral("Testo"));
    // 842 points is the height of A4, so the note has to begin in the lower half of the page, and
    // also below the text line that holds "stampato".
    QVERIFY(note->box.top() > 842 / 2);
    QVERIFY(note->box.top() > second.find(QStringLiteral("stampato"))->box.bottom());
    QVERIFY(!pdf[0].has(QStringLiteral("Testo della nota")) &&
            !pdf[2].has(QStringLiteral("Testo della nota")));
    // Fields in the text show the page they stand on and the day of printing.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Midnight may pass between the conversion and this check, so the day before is accepted too.
    const QString yesterday =
        QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    QVERIFY2(second.has(QStringLiteral("Sul foglio 2 di 3 stampato il ") + today) ||
                 second.has(QStringLiteral("Sul foglio 2 di 3 stampato il ") + yesterday),
             qPrintable(second.text()));
    // The endnote after the end of the text, numbered as the document says.
    const pdftext::Page& last = pdf[2];
    QVERIFY2(raisedMarkAfter(last, QStringLiteral("chiusa"), QStringLiteral("i")),
             qPrintable(last.text()));
    QVERIFY(last.has(QStringLiteral("i Nota di chiusura del rapporto.")));
    // The note must begin below the line that refers to it; being on the same page would not be
    // enough.
    QVERIFY(last.find(QStringLiteral("Nota"))->box.top() >
            last.find(QStringLiteral("chiusa"))->box.bottom());
}

void TestConvert::senselessPageSetupWarns_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QByteArray>("warning");
    // Page measures in RTF are in twips, 1440 to the inch.
    QTest::newRow("absurd paper width")
        << QByteArray("\\paperw999999999") << QByteArray("paper size");
    // This number does not fit in 32 bits, so the reading of the number is tested as well as its
    // range.
    QTest::newRow("paper width beyond any number")
        << QByteArray("\\paperw99999999999999") << QByteArray("paper size");
    QTest::newRow("zero and negative paper")
        << QByteArray("\\paperw0\\paperh-5") << QByteArray("paper size");
    // Either margin alone, 8000 twips or about 5.6 inches, would fit on A4 or Letter. Together
    // they take 16000, about 11.1 inches, and leave no room for text.
    QTest::newRow("margins wider than the paper")
        << QByteArray("\\margl8000\\margr8000") << QByteArray("left and right margins");
    QTest::newRow("absurd top and bottom margins")
        << QByteArray("\\margt99999\\margb99999") << QByteArray("top and bottom margins");
    QTest::newRow("absurd header distance")
        << QByteArray("\\headery999999999") << QByteArray("header distance");
    QTest::newRow("header taller than the page")
        << QByteArray("{\\header " + QByteArray("Riga di intestazione\\par ").repeated(200) + "}")
        << QByteArray();
}

void TestConvert::senselessPageSetupWarns()
{
    QFETCH(QByteArray, setup);
    QFETCH(QByteArray, warning);
    // Two page breaks between three words make exactly three pages, provided that the senseless
    // measure is replaced by one that leaves room for text.
    writeFile(dir->filePath(QStringLiteral("in.rtf")),
              "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}" + setup +
                  "\n\\f0 Foglio1\\page Foglio2\\page Foglio3\\par}");
    const Outcome r =
        runConvert({QStringLiteral("in.rtf"), QStringLiteral("out.pdf")}, {}, dir->path());
    QCOMPARE(r.exitCode, 0);
    if (warning.isEmpty()) {
        QCOMPARE(r.err, QByteArray());
    } else {
        QVERIFY2(r.err.startsWith("vantorel-convert: in.rtf: warning: " + warning), r.err);
        // More warnings may follow the expected one, but each line has to be a warning about this
        // file.
        for (const QByteArray& line : r.err.trimmed().split('\n'))
            QVERIFY2(line.startsWith("vantorel-convert: in.rtf: warning: "), r.err);
    }
    // One page for each page of text, whatever the setup said.
    const QString output = dir->filePath(QStringLiteral("out.pdf"));
    const auto pdf = pdftext::read(output);
    QCOMPARE(pdftext::pageCount(output), 3);
    QCOMPARE(int(pdf.size()), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(pdf[size_t(i)].has(QStringLiteral("Foglio%1").arg(i + 1)),
                 qPrintable(pdf[size_t(i)].text()));
}

void TestConvert::batchGoesOnPastFailures()
{
    writeFile(dir->filePath(QStringLiteral("one.rtf")), rtfDocument(5, "A"));
    writeFile(dir->filePath(QStringLiteral("bad.rtf")), "plain words, not RTF");
    writeFile(dir->filePath(QStringLiteral("two.rtf")), rtfDocument(5, "B"));
    // The two bad inputs stand between the good ones, so a run that stopped at the first failure
    // would leave no two.pdf.
    const Outcome r = runConvert(
        {"--to", "pdf", "--outdir", "out", "one.rtf", "bad.rtf", "missing.rtf", "two.rtf"}, {},
        dir->path());
    // One failed file is enough to make the whole batch return 1, although the others were
    // converted.
    QCOMPARE(r.exitCode, 1);
    const QList<QByteArray> lines = r.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 2); // one line per failed file, in the inputs' order
    QVERIFY2(lines[0].startsWith("vantorel-convert: bad.rtf: "), r.err.constData());
    QVERIFY2(lines[1].contains("missing.rtf"), r.err.constData());
    QDir out(dir->filePath(QStringLiteral("out")));
    // entryList() sorts by name, so the order of conversion does not matter here, and a bad.pdf
    // left behind would be noticed.
    QCOMPARE(out.entryList(QDir::Files), (QStringList{"one.pdf", "two.pdf"}));
    // A5 and B5 come from the last paragraph of each document, so they show that the text is
    // complete and that the two outputs were not mixed up.
    QVERIFY(pdftext::read(out.filePath(QStringLiteral("one.pdf"))).front().has("A5"));
    QVERIFY(pdftext::read(out.filePath(QStringLiteral("two.pdf"))).front().has("B5"));
}

void TestConvert::batchInParallelEqualsOneByOne()
{
    QStringList inputs;
    for (int i = 0; i < 12; ++i) {
        // The lengths go round in fours: doc0 has 10 paragraphs, doc1 40, doc2 70, doc3 100, and
        // doc4 10 again.
        const QString name = QStringLiteral("doc%1.rtf").arg(i);
        // sizes that differ, so the files finish out of order
        writeFile(dir->filePath(name), rtfDocument(10 + (i % 4) * 30, "D" + QByteArray::number(i)));
        inputs << name;
    }
    Outcome r = runConvert(QStringList{"--to", "pdf", "--outdir", "batch", "-j", "4"} + inputs, {},
                           dir->path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    // Unlike the --outdir folder, the folder of a single output path has to exist beforehand.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("single")));
    for (const QString& input : inputs) {
        const QString output = QStringLiteral("single/") + QFileInfo(input).completeBaseName() +
                               QStringLiteral(".pdf");
        r = runConvert({input, output}, {}, dir->path());
        QCOMPARE(r.exitCode, 0);
        const QByteArray one = readFile(dir->filePath(output));
        // readFile() gives the same empty result for any missing file, so without this check two
        // missing PDFs would compare as equal.
        QVERIFY(one.startsWith("%PDF"));
        // Compares byte for byte, which holds only while a PDF contains nothing that differs
        // between runs, such as the time of creation or a random identifier.
        QVERIFY2(
            one == readFile(dir->filePath(QStringLiteral("batch/") + QFileInfo(output).fileName())),
            qPrintable(input));
    }
}

void TestConvert::odtReadByLibreOffice()
{
    writeFile(dir->filePath(QStringLiteral("in.rtf")),
              "{\\rtf1\\ansi Prima {\\b forte} poi {\\i inclinato} e {\\b\\i entrambi}.\\par "
              "Seconda riga.\\par}");
    Outcome r = runConvert({QStringLiteral("in.rtf"), QStringLiteral("out.odt")}, {}, dir->path());
    QCOMPARE(r.exitCode, 0);
    // An ODT is a ZIP archive, and those begin with the letters PK.
    QVERIFY(readFile(dir->filePath(QStringLiteral("out.odt"))).startsWith("PK"));
    QProcess office;
    office.setWorkingDirectory(dir->path());
    // A profile inside the test's folder keeps the user's LibreOffice settings out of it and stops
    // an instance that is already running from taking over the command. The target, fodt, is the
    // same document as one flat XML file, which can be searched as text.
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + dir->filePath("profile"),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                  QStringLiteral("fodt"), QStringLiteral("out.odt")});
    QVERIFY(office.waitForFinished(180000));
    // With no output folder named, soffice writes into its working directory, which is the test's
    // folder.
    const QString fodt = QString::fromUtf8(readFile(dir->filePath(QStringLiteral("out.fodt"))));
    QVERIFY2(fodt.contains(u"Seconda riga."), qPrintable(office.readAllStandardError()));
    // The text styles LibreOffice gives each run: which are bold, which italic.
    QHash<QString, QString> styles;
    // Group 1 is the name of the style and group 2 the raw attributes of its text properties,
    // searched below for weight and slant.
    static const QRegularExpression style(
        QStringLiteral("<style:style style:name=\"([^\"]+)\" style:family=\"text\"[^>]*>\\s*"
                       "<style:text-properties([^>]*)/>"));
    for (auto it = style.globalMatch(fodt); it.hasNext();) {
        const auto m = it.next();
        styles.insert(m.captured(1), m.captured(2));
    }
    static const QRegularExpression span(
        QStringLiteral("<text:span text:style-name=\"([^\"]+)\">([^<]*)</text:span>"));
    QStringList runs;
    for (auto it = span.globalMatch(fodt); it.hasNext();) {
        const auto m = it.next();
        // A style that was not collected above gives an empty string, so its run counts as neither
        // bold nor italic.
        const QString properties = styles.value(m.captured(1));
        const bool bold = properties.contains(u"fo:font-weight=\"bold\"");
        const bool italic = properties.contains(u"fo:font-style=\"italic\"");
        // Plain runs are left out, so the list holds just the formatted words in document order. A
        // run with both properties gets both marks, as in "entrambi+b+i".
        if (bold || italic)
            runs << m.captured(2) + QLatin1String(bold ? "+b" : "") +
                        QLatin1String(italic ? "+i" : "");
    }
    QCOMPARE(runs, (QStringList{"forte+b", "inclinato+i", "entrambi+b+i"}));
}

// The tests only start processes and read files, so an application object without a GUI is enough
// and no display is needed.
QTEST_GUILESS_MAIN(TestConvert)
#include "tst_convert.moc"
