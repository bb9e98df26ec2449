/*
 * Prints small documents to PDF and reads the words and their positions back, so the tests judge
 * the finished page and not the paginator's inner state. The usual path is fill() for the text,
 * setupOf() for the page setup, and exportPdf() to write and read the file; tests that need their
 * own writer or options call the pages functions directly. Lengths in the setup are twips and
 * those read from the PDF are points, 20 twips to a point. Field and hidden marks are faked by two
 * callbacks in testOptions(), and a fixed time keeps dates and output repeatable.
 */
#include "pages/Paginator.h"
#include "pages/PdfExport.h"
#include "rtf/Rtf.h"
#include "support/PdfText.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using rtf::HeaderFooterKind;

namespace {

constexpr qreal tolerance = 3; // points: a word's box starts a little inside its line

// Headers in these tests mark their fields as hyperlinks to "field:INSTRUCTION", and hidden
// text carries the first user property: what the reader's own marks will stand for.
QString testFieldInstruction(const QTextCharFormat& format)
{
    // The prefix is 6 characters long, so "field:PAGE" gives "PAGE". An ordinary link or plain
    // text gives a null string, which stands for no field.
    const QString href = format.anchorHref();
    return href.startsWith(u"field:") ? href.mid(6) : QString();
}

bool testHidden(const QTextCharFormat& format)
{
    // Text without the property gives an invalid variant, which converts to false and is therefore
    // printed.
    return format.property(QTextFormat::UserProperty).toBool();
}

// Shared by most tests. The date matters to the header test, which expects 05/03/2024 in its
// footer.
pages::PrintOptions testOptions()
{
    pages::PrintOptions options;
    options.fieldInstruction = testFieldInstruction;
    options.hidden = testHidden;
    options.now = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
    return options;
}

QByteArray rtfText(const QByteArray& body)
{
    // Wraps a fragment into a complete RTF document, as headers and notes are stored. The size
    // \fs20 is in half-points, so the text is 10 points high.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 " + body + "}";
}

QByteArray field(const QByteArray& instruction, const QByteArray& stored)
{
    // Writes a hyperlink field whose target testFieldInstruction recognises: field("PAGE", "1")
    // links to "field:PAGE" and shows "1" until the printer replaces it.
    return "{\\field{\\*\\fldinst HYPERLINK \"field:" + instruction + "\"}{\\fldrslt " + stored +
           "}}";
}

// Paragraphs "P1 ...", "P2 ..." of a few lines each.
void fill(QTextDocument& doc, int paragraphs, const QString& tag = QStringLiteral("P"))
{
    // A fixed font and size keep line breaks, and with them the page counts the tests expect,
    // steady.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(11);
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    // Starting at the end lets several calls build one document, one run of paragraphs after
    // another.
    cursor.movePosition(QTextCursor::End);
    for (int i = 1; i <= paragraphs; ++i) {
        // The empty block of a new document is used for the first paragraph, so paragraph n of the
        // first call is block n - 1. After fill(doc, 4) a second call starts at block 4, which the
        // section tests use as firstBlock.
        if (i > 1 || !doc.isEmpty())
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("%1%2 ").arg(tag).arg(i) +
                          QStringLiteral("testo di prova ").repeated(12));
    }
}

// The mark stands just left of the word, raised above its baseline.
bool markBefore(const pdftext::Page& page, const QString& word, const QString& mark)
{
    // Takes one place where the word stands, so callers pass words that are distinctive on the
    // page.
    const pdftext::Word* w = page.find(word);
    if (!w)
        return false;
    for (const pdftext::Word& m : page.words) {
        // The mark may overlap the word by half a point and stand less than 12 points away. Tops
        // within 3 points put both on the same line, and the higher bottom edge shows that the
        // mark is raised.
        if (m.text == mark && m.box.right() <= w->box.left() + 0.5 &&
            w->box.left() - m.box.right() < 12 && qAbs(m.box.top() - w->box.top()) < 3 &&
            m.box.bottom() < w->box.bottom())
            return true;
    }
    return false;
}

// The mark stands just right of the word, raised above its baseline.
bool markAfter(const pdftext::Page& page, const QString& word, const QString& mark)
{
    const pdftext::Word* w = page.find(word);
    if (!w)
        return false;
    for (const pdftext::Word& m : page.words) {
        // Stricter than markBefore: a reference mark must follow its word within 3 points, and its
        // bottom edge must lie more than 2 points higher.
        if (m.text == mark && m.box.left() >= w->box.right() - 0.5 &&
            m.box.left() - w->box.right() < 3 && qAbs(m.box.top() - w->box.top()) < 3 &&
            m.box.bottom() < w->box.bottom() - 2)
            return true;
    }
    return false;
}

// One section with the given page. Since hasPageSetup is set, the document's own measures are used
// and not the printer's paper with one-inch margins.
rtf::DocumentSetup setupOf(const rtf::PageGeometry& page)
{
    rtf::DocumentSetup setup;
    setup.hasPageSetup = true;
    setup.sections.emplace_back();
    setup.sections[0].page = page;
    return setup;
}

} // namespace

class PaginatorTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void paperAndMargins_data();
    void paperAndMargins();
    void withoutPageSetupPrinterPaperAndOneInch();
    void devicePaperWinsWhenChosen();
    void sectionsHaveTheirOwnPaper();
    void headersAndFootersOnEveryPage();
    void titlePageHeaderOnlyOnFirstPage();
    void facingPagesAlternate();
    void sectionBreaksAndNumbering();
    void footnoteOnPageOfItsReference();
    void endnotesAfterTheText();
    void hiddenTextIsNotPrinted();
    void pageFieldsInTheText();
    void referenceMarksNumberedPerPage();
    void tableRowsAreNotSplit();
    void senselessGeometryFallsBack_data();
    void senselessGeometryFallsBack();
    void headerTallerThanThePageIsClipped();
    void cancelledExportLeavesNoFile();
    void unwritablePathFails();
    void sameInputSameBytes();

private:
    QString path(const QString& name) const { return dir->filePath(name); }
    // Writes, then reads back. An empty result means that the export failed or its pages could not
    // be read, so callers check the size before they index a page.
    std::vector<pdftext::Page> exportPdf(const QTextDocument& doc, const rtf::DocumentSetup& setup,
                                         const std::vector<rtf::Note>& notes = {},
                                         QStringList* warnings = nullptr);

    // Held by pointer so that init() can put a new folder in place of the old one, which is
    // deleted at that moment.
    std::unique_ptr<QTemporaryDir> dir;
};

// Qt Test calls this before each test function and data row, so no row sees files left by another.
void PaginatorTest::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

std::vector<pdftext::Page> PaginatorTest::exportPdf(const QTextDocument& doc,
                                                    const rtf::DocumentSetup& setup,
                                                    const std::vector<rtf::Note>& notes,
                                                    QStringList* warnings)
{
    const QString file = path(QStringLiteral("out.pdf"));
    const pages::PdfResult result = pages::writePdfFile(file, doc, setup, notes, testOptions());
    // Handed over before the result is checked, so a failed export still delivers its warnings.
    if (warnings)
        *warnings = result.warnings;
    if (result.result != pages::PrintResult::Printed)
        return {};
    std::vector<pdftext::Page> read = pdftext::read(file);
    // Compares two ways of counting pages, so a page that the text reader missed is not mistaken
    // for a shorter document.
    if (pdftext::pageCount(file) != int(read.size()))
        return {};
    return read;
}

void PaginatorTest::paperAndMargins_data()
{
    QTest::addColumn<rtf::PageGeometry>("page");
    QTest::addColumn<QSizeF>("paper"); // points
    rtf::PageGeometry g;
    // 12240 and 15840 twips divided by 20 give 612 by 792 points.
    QTest::newRow("Letter, RTF's default margins") << g << QSizeF(612, 792);
    g.paperWidth = 11906;
    g.paperHeight = 16838;
    g.marginLeft = 2880;
    g.marginTop = 720;
    // 11906 / 20 = 595.3 and 16838 / 20 = 841.9. The left margin of 2880 puts the text at 144
    // points.
    QTest::newRow("A4 with a 2-inch left margin") << g << QSizeF(595.3, 841.9);
    g = {};
    g.paperWidth = 15840;
    g.paperHeight = 12240;
    g.landscape = true;
    g.marginLeft = 1000;
    g.marginTop = 2000;
    QTest::newRow("Letter landscape") << g << QSizeF(792, 612);
    // The landscape flag and margins are kept from the row before; only the two sizes are swapped
    // back, so the flag alone has to turn the page.
    g.paperWidth = 12240;
    g.paperHeight = 15840;
    QTest::newRow("landscape flag on portrait sizes turns the paper") << g << QSizeF(792, 612);
    g = {};
    // The text is expected at (1440 + 720) / 20 = 108 points from the left edge.
    g.gutter = 720;
    g.marginLeft = 1440;
    QTest::newRow("gutter adds to the left margin") << g << QSizeF(612, 792);
}

void PaginatorTest::paperAndMargins()
{
    QFETCH(rtf::PageGeometry, page);
    QFETCH(QSizeF, paper);
    QTextDocument doc;
    fill(doc, 3);
    const auto pdf = exportPdf(doc, setupOf(page));
    QCOMPARE(int(pdf.size()), 1);
    QVERIFY2(qAbs(pdf[0].size.width() - paper.width()) < 1, qPrintable(pdf[0].text()));
    QVERIFY(qAbs(pdf[0].size.height() - paper.height()) < 1);
    const pdftext::Word* first = pdf[0].find(QStringLiteral("P1"));
    QVERIFY(first);
    // The first word marks the corner of the text area, so its box shows both margins at once.
    QVERIFY2(qAbs(first->box.left() - (page.marginLeft + page.gutter) / 20.0) < tolerance,
             qPrintable(QString::number(first->box.left())));
    QVERIFY2(qAbs(first->box.top() - page.marginTop / 20.0) < tolerance,
             qPrintable(QString::number(first->box.top())));
}

void PaginatorTest::withoutPageSetupPrinterPaperAndOneInch()
{
    QTextDocument doc;
    fill(doc, 2);
    const QString file = path(QStringLiteral("plain.pdf"));
    {
        // The writer lives in its own block because the PDF is complete only once it has been
        // destroyed, and the file is read right after.
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QCOMPARE(pages::print(doc, writer, testOptions()), pages::PrintResult::Printed);
    }
    const auto pdf = pdftext::read(file);
    QCOMPARE(int(pdf.size()), 1);
    // A5 is 148 mm wide, about 419.5 points. The 72 points checked below are one inch.
    QVERIFY(qAbs(pdf[0].size.width() - 419.5) < 1);
    const pdftext::Word* first = pdf[0].find(QStringLiteral("P1"));
    QVERIFY(first);
    QVERIFY(qAbs(first->box.left() - 72) < tolerance);
    QVERIFY(qAbs(first->box.top() - 72) < tolerance);
}

void PaginatorTest::devicePaperWinsWhenChosen()
{
    QTextDocument doc;
    fill(doc, 2);
    rtf::PageGeometry letter;
    const QString file = path(QStringLiteral("chosen.pdf"));
    {
        QPdfWriter writer(file);
        // An A5 sheet on its side, without margins of its own, set against a document that asks
        // for Letter.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, {}));
        pages::PrintOptions options = testOptions();
        options.devicePaper = true;
        QCOMPARE(pages::print(doc, setupOf(letter), {}, writer, options),
                 pages::PrintResult::Printed);
    }
    const auto pdf = pdftext::read(file);
    QCOMPARE(int(pdf.size()), 1);
    // The longer side of A5, 210 mm or about 595.3 points, is now the width.
    QVERIFY(qAbs(pdf[0].size.width() - 595.3) < 1);
    QVERIFY(qAbs(pdf[0].size.height() - 419.5) < 1);
    const pdftext::Word* first = pdf[0].find(QStringLiteral("P1"));
    QVERIFY(first);
    QVERIFY(qAbs(first->box.left() - 90) < tolerance); // the document's own margin
}

void PaginatorTest::sectionsHaveTheirOwnPaper()
{
    QTextDocument doc;
    fill(doc, 4);
    fill(doc, 2, QStringLiteral("L"));
    rtf::DocumentSetup setup = setupOf({});
    rtf::Section landscape;
    // The four P paragraphs are blocks 0 to 3, so L1 in block 4 opens the new section.
    landscape.firstBlock = 4;
    landscape.page.paperWidth = 15840;
    landscape.page.paperHeight = 12240;
    landscape.page.landscape = true;
    landscape.page.marginLeft = 720;
    landscape.breakBefore = rtf::SectionBreak::Continuous; // other paper: a new page all the same
    setup.sections.push_back(landscape);
    const auto pdf = exportPdf(doc, setup);
    QCOMPARE(int(pdf.size()), 2);
    QCOMPARE(pdf[0].size, QSizeF(612, 792));
    QCOMPARE(pdf[1].size, QSizeF(792, 612));
    QVERIFY(pdf[0].has(QStringLiteral("P4")));
    QVERIFY(!pdf[0].has(QStringLiteral("L1")));
    const pdftext::Word* first = pdf[1].find(QStringLiteral("L1"));
    QVERIFY(first);
    // 720 / 20 = 36 points, the second section's own margin; the top margin was left at the
    // default.
    QVERIFY(qAbs(first->box.left() - 36) < tolerance);
    QVERIFY(qAbs(first->box.top() - 72) < tolerance);
}

void PaginatorTest::headersAndFootersOnEveryPage()
{
    QTextDocument doc;
    // Sixty paragraphs are enough for three pages or more, so first, middle and last pages all
    // occur.
    fill(doc, 60);
    rtf::DocumentSetup setup = setupOf({});
    auto& parts = setup.sections[0].headersFooters;
    parts[size_t(HeaderFooterKind::Header)] = rtfText("Intestazione del documento\\par");
    // The stored texts are deliberately out of date, so a field that was not filled in would show.
    // The four backslashes in the source become two in the RTF, which stand for the single
    // backslash of the \@ switch.
    parts[size_t(HeaderFooterKind::Footer)] =
        rtfText("Pagina " + field("PAGE", "1") + " di " + field("NUMPAGES", "1") + " stampato " +
                field("DATE \\\\@ dd/MM/yyyy", "01/01/2000") + "\\par");
    const auto pdf = exportPdf(doc, setup);
    QVERIFY(pdf.size() >= 3);
    const int count = int(pdf.size());
    for (int i = 0; i < count; ++i) {
        const pdftext::Page& page = pdf[size_t(i)];
        // On the second of five pages this reads "Pagina 2 di 5 stampato 05/03/2024".
        const QString footer =
            QStringLiteral("Pagina %1 di %2 stampato 05/03/2024").arg(i + 1).arg(count);
        QVERIFY2(page.has(footer), qPrintable(page.text()));
        const pdftext::Word* header = page.find(QStringLiteral("Intestazione"));
        QVERIFY(header);
        QVERIFY(qAbs(header->box.top() - 36) < tolerance); // at the header distance
        const pdftext::Word* pageWord = page.find(QStringLiteral("Pagina"));
        // The footer sits between the edge of the text area at 720 points and the footer distance
        // at 756, with a point to spare.
        QVERIFY(pageWord->box.bottom() <= 792 - 36 + 1); // ends at the footer distance
        QVERIFY(pageWord->box.bottom() > 792 - 72);
        // the body stays between the margins
        for (const pdftext::Word& w : page.words) {
            // Body paragraphs are recognised by their P, which the footer's "Pagina" shares and
            // must be left out for.
            if (w.text.startsWith(u'P') && w.text != u"Pagina")
                QVERIFY2(w.box.top() >= 72 - tolerance && w.box.bottom() <= 792 - 72 + tolerance,
                         qPrintable(w.text + QString::number(w.box.bottom())));
        }
    }
}

void PaginatorTest::titlePageHeaderOnlyOnFirstPage()
{
    QTextDocument doc;
    fill(doc, 60);
    rtf::DocumentSetup setup = setupOf({});
    // Without this flag the first-page header would have no page to belong to.
    setup.sections[0].titlePage = true;
    auto& parts = setup.sections[0].headersFooters;
    parts[size_t(HeaderFooterKind::HeaderFirst)] = rtfText("Frontespizio\\par");
    parts[size_t(HeaderFooterKind::Header)] = rtfText("Corrente\\par");
    const auto pdf = exportPdf(doc, setup);
    QVERIFY(pdf.size() >= 3);
    QVERIFY(pdf[0].has(QStringLiteral("Frontespizio")));
    QVERIFY(!pdf[0].has(QStringLiteral("Corrente")));
    for (size_t i = 1; i < pdf.size(); ++i) {
        // Both directions are checked: the title header must be gone and the running one present.
        QVERIFY(!pdf[i].has(QStringLiteral("Frontespizio")));
        QVERIFY(pdf[i].has(QStringLiteral("Corrente")));
    }
}

void PaginatorTest::facingPagesAlternate()
{
    QTextDocument doc;
    fill(doc, 60);
    rtf::DocumentSetup setup = setupOf({});
    setup.facingPages = true;
    auto& parts = setup.sections[0].headersFooters;
    parts[size_t(HeaderFooterKind::HeaderLeft)] = rtfText("Sinistra\\par");
    parts[size_t(HeaderFooterKind::HeaderRight)] = rtfText("Destra\\par");
    const auto pdf = exportPdf(doc, setup);
    QVERIFY(pdf.size() >= 3);
    for (size_t i = 0; i < pdf.size(); ++i) {
        const bool right = i % 2 == 0; // page 1 is a right-hand page
        // Comparing with the side, and not just searching, also catches a page that shows both
        // headers or none.
        QCOMPARE(pdf[i].has(QStringLiteral("Destra")), right);
        QCOMPARE(pdf[i].has(QStringLiteral("Sinistra")), !right);
    }
}

void PaginatorTest::sectionBreaksAndNumbering()
{
    QTextDocument doc;
    fill(doc, 5, QStringLiteral("A"));  // one page
    fill(doc, 3, QStringLiteral("B"));  // a continuous section on the same paper: same page
    fill(doc, 30, QStringLiteral("C")); // from an odd page, numbered in roman
    rtf::DocumentSetup setup = setupOf({});
    // Moves endnotes from the end of the document to the end of the section they belong to.
    setup.endnotesAtSectionEnd = true;
    // The later sections define no footer, yet the checks below expect this one on their pages
    // too, so it has to carry over.
    setup.sections[0].headersFooters[size_t(HeaderFooterKind::Footer)] =
        rtfText("Foglio " + field("PAGE", "0") + " di " + field("SECTIONPAGES", "0") + "\\par");
    rtf::Section continuous;
    // Blocks 0 to 4 hold the A paragraphs, 5 to 7 the B ones, and the C ones start at 8.
    continuous.firstBlock = 5;
    continuous.breakBefore = rtf::SectionBreak::Continuous;
    rtf::Section odd;
    odd.firstBlock = 8;
    odd.breakBefore = rtf::SectionBreak::OddPage;
    odd.pageNumberFormat = rtf::NumberFormat::UpperRoman;
    setup.sections.push_back(continuous);
    setup.sections.push_back(odd);
    const int inB = doc.findBlockByNumber(6).position();
    // A note is given as its position in the text, whether it is an endnote, its own mark if it
    // has one, and its content. An empty mark asks for automatic numbering.
    std::vector<rtf::Note> notes{{inB, true, {}, rtfText("Chiusa di sezione\\par")}};
    const auto pdf = exportPdf(doc, setup, notes);
    QVERIFY2(pdf.size() >= 4, qPrintable(QString::number(pdf.size())));
    QVERIFY(pdf[0].has(QStringLiteral("A5")) && pdf[0].has(QStringLiteral("B1")));
    // The first section counts a single page although the continuous section shares it.
    QVERIFY(pdf[0].has(QStringLiteral("Foglio 1 di 1")));
    // the endnote closes its own section, before the next one starts
    QVERIFY(pdf[0].has(QStringLiteral("Chiusa di sezione")));
    QVERIFY(!pdf[0].has(QStringLiteral("C1")));
    // the odd-page section starts on page 3 after a page 2 blank but for its footer, and its
    // pages are numbered on in roman
    const int sectionPages = int(pdf.size()) - 1;
    // The blank page belongs to the new section: of 5 pages in the file, 4 are its own and this
    // one reads "Foglio II di 4". Comparing the whole text proves that nothing else is printed on
    // it.
    QCOMPARE(pdf[1].text(), QStringLiteral("Foglio II di %1").arg(sectionPages));
    QVERIFY(pdf[2].find(QStringLiteral("C1")));
    QVERIFY2(pdf[2].has(QStringLiteral("Foglio III di %1").arg(sectionPages)),
             qPrintable(pdf[2].text()));
    QVERIFY(pdf[3].has(QStringLiteral("Foglio IV di %1").arg(sectionPages)));
}

void PaginatorTest::footnoteOnPageOfItsReference()
{
    QTextDocument doc;
    fill(doc, 60);
    // the reference in paragraph 30, which lies past the first page
    const int at = doc.findBlockByNumber(29).position() + 3;
    // Both references lie at the start of the same paragraph, one just after "P30" and one 5
    // characters further, so they share a page and are numbered 1 and 2.
    std::vector<rtf::Note> notes{{at, false, {}, rtfText("Nota a pie di pagina\\par")},
                                 {at + 5, false, {}, rtfText("Seconda nota\\par")}};
    const auto pdf = exportPdf(doc, setupOf({}), notes);
    QVERIFY(pdf.size() >= 3);
    int pageOfReference = -1;
    for (size_t i = 0; i < pdf.size(); ++i) {
        if (pdf[i].find(QStringLiteral("P30")))
            pageOfReference = int(i);
    }
    // Rules out both a paragraph that was not found (-1) and one on the first page (0), where the
    // test would prove less.
    QVERIFY(pageOfReference > 0);
    for (size_t i = 0; i < pdf.size(); ++i) {
        // Each page is compared, so a note that is repeated elsewhere fails as well as one that is
        // missing.
        QCOMPARE(pdf[i].has(QStringLiteral("Nota a pie di pagina")), int(i) == pageOfReference);
        QCOMPARE(pdf[i].has(QStringLiteral("Seconda nota")), int(i) == pageOfReference);
    }
    const pdftext::Page& page = pdf[size_t(pageOfReference)];
    // each note opens with its number, raised
    QVERIFY(markBefore(page, QStringLiteral("Nota"), QStringLiteral("1")));
    QVERIFY(markBefore(page, QStringLiteral("Seconda"), QStringLiteral("2")));
    // the notes at the foot of the page, below every line of text
    const qreal noteTop = page.find(QStringLiteral("Nota"))->box.top();
    for (const pdftext::Word& w : page.words) {
        // A P followed by a digit picks out paragraph labels and passes over other words that
        // begin with the letter.
        if (w.text.startsWith(u'P') && w.text.size() > 1 && w.text[1].isDigit())
            QVERIFY(w.box.bottom() < noteTop);
    }
    QVERIFY(page.find(QStringLiteral("Seconda"))->box.bottom() <= 792 - 72 + tolerance);
}

void PaginatorTest::endnotesAfterTheText()
{
    QTextDocument doc;
    fill(doc, 40);
    rtf::DocumentSetup setup = setupOf({});
    // A filled paragraph is 183 characters long, so position 10 lies in the first and 200 in the
    // second. Both notes are thus referred to early but must be printed last; the second brings
    // its own mark.
    std::vector<rtf::Note> notes{{10, true, {}, rtfText("Nota di chiusura\\par")},
                                 {200, true, QStringLiteral("*"), rtfText("Con segno\\par")}};
    const auto pdf = exportPdf(doc, setup, notes);
    QVERIFY(pdf.size() >= 2);
    const pdftext::Page& last = pdf.back();
    QVERIFY(last.has(QStringLiteral("Nota di chiusura")));
    // Endnotes without a mark of their own are numbered in small roman, unlike the decimal numbers
    // of footnotes.
    QVERIFY(markBefore(last, QStringLiteral("Nota"), QStringLiteral("i")));
    QVERIFY(markBefore(last, QStringLiteral("Con"), QStringLiteral("*")));
    // Both words are on the last page, so comparing their tops shows that the notes follow the
    // final paragraph.
    QVERIFY(last.find(QStringLiteral("Nota"))->box.top() >
            last.find(QStringLiteral("P40"))->box.top());
    for (size_t i = 0; i + 1 < pdf.size(); ++i)
        QVERIFY(!pdf[i].has(QStringLiteral("chiusura")));
}

void PaginatorTest::hiddenTextIsNotPrinted()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Visibile "));
    QTextCharFormat hidden;
    hidden.setProperty(QTextFormat::UserProperty, true);
    cursor.insertText(QStringLiteral("Nascosto "), hidden);
    // The plain format ends the hidden stretch, which would otherwise take in this word too.
    cursor.insertText(QStringLiteral("ancora"), QTextCharFormat());
    const auto pdf = exportPdf(doc, setupOf({}));
    QCOMPARE(int(pdf.size()), 1);
    // The whole text is compared, so neither the hidden word nor anything in its place may appear.
    QCOMPARE(pdf[0].text(), QStringLiteral("Visibile ancora"));
}

void PaginatorTest::pageFieldsInTheText()
{
    QTextDocument doc;
    fill(doc, 60);
    QTextCharFormat plain;
    // Inserts a "0" that no page should print, since numbering starts at 8 and there is at least
    // one page.
    const auto insertField = [&](QTextCursor& cursor, const QString& instruction) {
        QTextCharFormat format;
        format.setAnchorHref(QStringLiteral("field:") + instruction);
        cursor.insertText(QStringLiteral("0"), format);
    };
    // Steps of 3 from 0 to 57 mark 20 paragraphs, the number counted at the end.
    for (int i = 0; i < 60; i += 3) {
        // The cursor stands at the start of the block, so the fields come before the paragraph's
        // own text.
        QTextCursor cursor(doc.findBlockByNumber(i));
        cursor.insertText(QStringLiteral("Foglio "), plain);
        insertField(cursor, QStringLiteral("PAGE"));
        cursor.insertText(QStringLiteral(" di "), plain);
        insertField(cursor, QStringLiteral("NUMPAGES"));
        cursor.insertText(QStringLiteral(" su "), plain);
        insertField(cursor, QStringLiteral("SECTIONPAGES"));
        cursor.insertText(QStringLiteral(" "), plain);
    }
    rtf::DocumentSetup setup = setupOf({});
    // From the third page on the number has two digits, so filling a field makes its line longer
    // than the placeholder did.
    setup.sections[0].pageNumberStart = 8; // page numbers that grow a digit on the way
    const auto pdf = exportPdf(doc, setup);
    QVERIFY(pdf.size() >= 4);
    const int count = int(pdf.size());
    static const QRegularExpression shown(QStringLiteral("Foglio (\\d+) di (\\d+) su (\\d+)"));
    int fields = 0;
    for (int i = 0; i < count; ++i) {
        const QString text = pdf[size_t(i)].text();
        QVERIFY(!text.contains(QStringLiteral("Foglio 0")));
        // Counts matches across the pages, so a line lost or printed twice at a page break changes
        // the total.
        for (auto it = shown.globalMatch(text); it.hasNext(); ++fields) {
            const QRegularExpressionMatch m = it.next();
            QCOMPARE(m.captured(1).toInt(), 8 + i);
            // The total is the number of pages, untouched by the start at 8. With one section, the
            // section count equals it.
            QCOMPARE(m.captured(2).toInt(), count);
            QCOMPARE(m.captured(3).toInt(), count);
        }
    }
    QCOMPARE(fields, 20);
}

void PaginatorTest::referenceMarksNumberedPerPage()
{
    QByteArray body;
    for (int page = 1; page <= 3; ++page) {
        // Each round makes one page with two footnotes. The automatic number \chftn stands both in
        // the text and at the head of the note, and the two must agree.
        body += "Alfa{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Prima nota.} e "
                "Beta{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Seconda nota.} "
                "sul foglio " +
                QByteArray::number(page) + ".\\page ";
    }
    QTextDocument doc;
    QVERIFY(rtf::readInto(doc, rtfText("\\ftnrstpg " + body)).ok());
    const QString file = path(QStringLiteral("marks.pdf"));
    // Fresh options without the test callbacks, which would not know the marks the reader leaves;
    // just the fixed time is taken over.
    pages::PrintOptions options;
    options.now = testOptions().now;
    QCOMPARE(
        pages::writePdfFile(file, doc, rtf::documentSetup(doc), rtf::notes(doc), options).result,
        pages::PrintResult::Printed);
    const auto pdf = pdftext::read(file);
    // The last round also ends in a page break, which must not add an empty fourth page.
    QCOMPARE(int(pdf.size()), 3);
    for (const pdftext::Page& page : pdf) {
        // Numbered through the document, the second page would show 3 and 4; here it must begin
        // again at 1.
        QVERIFY2(markAfter(page, QStringLiteral("Alfa"), QStringLiteral("1")),
                 qPrintable(page.text()));
        QVERIFY2(markAfter(page, QStringLiteral("Beta"), QStringLiteral("2")),
                 qPrintable(page.text()));
        QVERIFY(markBefore(page, QStringLiteral("Prima"), QStringLiteral("1")));
        QVERIFY(markBefore(page, QStringLiteral("Seconda"), QStringLiteral("2")));
    }
}

void PaginatorTest::tableRowsAreNotSplit()
{
    QTextDocument doc;
    fill(doc, 1);
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    QTextTable* table = cursor.insertTable(80, 2);
    for (int r = 0; r < 80; ++r) {
        table->cellAt(r, 0).firstCursorPosition().insertText(QStringLiteral("R%1").arg(r + 1));
        // A line separator breaks the line without starting a new paragraph, so the cell holds one
        // block of two lines that a page break could cut apart.
        table->cellAt(r, 1).firstCursorPosition().insertText(
            QStringLiteral("riga\nsu due righe").replace(u'\n', QChar::LineSeparator));
    }
    const auto pdf = exportPdf(doc, setupOf({}));
    QVERIFY(pdf.size() >= 2);
    int rows = 0;
    for (const pdftext::Page& page : pdf) {
        // every row on a page shows both its lines
        int tops = 0;
        int seconds = 0;
        for (const pdftext::Word& w : page.words) {
            // "riga" stands in the first line of a row and "due" in the second, so unequal counts
            // on a page reveal a row that was split.
            tops += w.text == u"riga";
            seconds += w.text == u"due";
            // A capital R marks the row label; "riga" begins with a small one. The total of 80
            // shows that no row was lost or repeated.
            if (w.text.startsWith(u'R'))
                ++rows;
        }
        QCOMPARE(tops, seconds);
    }
    QCOMPARE(rows, 80);
}

void PaginatorTest::senselessGeometryFallsBack_data()
{
    QTest::addColumn<rtf::PageGeometry>("page");
    rtf::PageGeometry g;
    g.paperWidth = 0;
    g.paperHeight = -5;
    QTest::newRow("zero and negative paper") << g;
    g = {};
    g.paperWidth = 999999999;
    QTest::newRow("absurd paper width") << g;
    g = {};
    g.marginTop = 999999999;
    g.marginBottom = 999999999;
    QTest::newRow("absurd margins") << g;
    g = {};
    // 16000 twips of margins on paper 12240 wide would leave less than nothing for the text.
    g.marginLeft = 8000;
    g.marginRight = 8000;
    QTest::newRow("margins wider than the paper") << g;
    g = {};
    g.marginLeft = -1440;
    g.headerDistance = 999999999;
    QTest::newRow("negative margin and absurd header distance") << g;
}

void PaginatorTest::senselessGeometryFallsBack()
{
    QFETCH(rtf::PageGeometry, page);
    QTextDocument doc;
    fill(doc, 30);
    QStringList warnings;
    const auto pdf = exportPdf(doc, setupOf(page), {}, &warnings);
    QVERIFY(!warnings.isEmpty());
    QVERIFY(!pdf.empty());
    // A repaired page must have a usable text area; a very narrow or low one would spread 30
    // paragraphs over many more pages.
    QVERIFY(pdf.size() < 10);
    int paragraphs = 0;
    for (const pdftext::Page& p : pdf) {
        for (const pdftext::Word& w : p.words)
            paragraphs += w.text.startsWith(u'P') && w.text.size() > 1 && w.text[1].isDigit();
    }
    // Counting the labels proves that the repair lost no paragraph and printed none twice.
    QCOMPARE(paragraphs, 30);
}

void PaginatorTest::headerTallerThanThePageIsClipped()
{
    QTextDocument doc;
    fill(doc, 3);
    rtf::DocumentSetup setup = setupOf({});
    // Three hundred lines of header are far more than a page can hold, so a layout that made room
    // for them would leave none for the body.
    setup.sections[0].headersFooters[size_t(HeaderFooterKind::Header)] =
        rtfText(QByteArray("Intestazione lunghissima\\par ").repeated(300));
    const auto pdf = exportPdf(doc, setup);
    QCOMPARE(int(pdf.size()), 1);
    QVERIFY(pdf[0].has(QStringLiteral("P3")));
    // The body keeps its place at the top margin and is not pushed down by the header.
    QVERIFY(pdf[0].find(QStringLiteral("P1"))->box.top() >= 72 - tolerance);
}

void PaginatorTest::cancelledExportLeavesNoFile()
{
    QTextDocument doc;
    fill(doc, 80);
    pages::PrintOptions options = testOptions();
    int calls = 0;
    // Returning false asks the export to stop. It does so when two steps are done and the total is
    // known, so the cancelling comes in the middle of the work and not before it starts.
    options.progress = [&](int done, int total) {
        ++calls;
        return !(total > 0 && done == 2);
    };
    const QString file = path(QStringLiteral("cancelled.pdf"));
    const pages::PdfResult result = pages::writePdfFile(file, doc, setupOf({}), {}, options);
    QCOMPARE(result.result, pages::PrintResult::Cancelled);
    QVERIFY(calls >= 2);
    QVERIFY(!QFile::exists(file));
    // The folder is new for this test, so an empty listing also rules out a half-written file
    // under another name.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList());
}

void PaginatorTest::unwritablePathFails()
{
    QTextDocument doc;
    fill(doc, 2);
    // The folders in this path do not exist, so the file cannot be created and the export must
    // report it, naming the path.
    const QString file = path(QStringLiteral("missing/folder/out.pdf"));
    const pages::PdfResult result = pages::writePdfFile(file, doc, setupOf({}), {}, testOptions());
    QCOMPARE(result.result, pages::PrintResult::Failed);
    QVERIFY(result.error.contains(file));
    QVERIFY(!QFile::exists(file));
}

void PaginatorTest::sameInputSameBytes()
{
    QTextDocument doc;
    fill(doc, 30);
    QByteArray first;
    // written twice, at two moments, over the same path
    for (int run = 0; run < 2; ++run) {
        const QString file = path(QStringLiteral("same.pdf"));
        // The time in the options is the same in both rounds, so the moment of writing must not
        // find its way into the file.
        QCOMPARE(pages::writePdfFile(file, doc, setupOf({}), {}, testOptions()).result,
                 pages::PrintResult::Printed);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (run == 0)
            first = bytes;
        else
            QVERIFY(bytes == first);
    }
}

QTEST_MAIN(PaginatorTest)
#include "tst_paginator.moc"
