/*
 * Pins down the exact RTF the writer produces for small documents built by hand: header tables,
 * escapes, run and paragraph controls, tables, pictures, links, lists and selections. Most tests
 * build a QTextDocument with a cursor, write it and look for literal byte strings, so the order of
 * control words counts as well as their presence. The picture test instead starts from RTF, reads
 * it and writes it again. Expected lengths follow from 15 twips to a pixel, and font sizes are in
 * half-points.
 */
#include "rtf/Rtf.h"
#include "rtf/TabStops.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace {

// The body of the document: what follows the header groups, without the closing brace.
QByteArray bodyOf(const QByteArray& rtf)
{
    // The last brace closes the whole document, so cutting there also drops whatever follows it.
    qsizetype start = rtf.indexOf("\\pard");
    return rtf.mid(start, rtf.lastIndexOf('}') - start);
}

QByteArray writeText(const QString& text, const QTextCharFormat& format = {})
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(text, format);
    return rtf::write(doc);
}

// Braces must pair up outside escapes, or readers lose the rest of the document.
bool bracesBalanced(const QByteArray& rtf)
{
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
        } else if (rtf[i] == '{') {
            ++depth;
        } else if (rtf[i] == '}') {
            // Going below zero fails at once; otherwise "}{" would pass, as its total is zero.
            if (--depth < 0)
                return false;
        }
    }
    return depth == 0;
}

// The fixed 4x3 size reappears as \picw4\pich3 in the expected output.
QImage testImage(QColor colour)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestRtfWriter : public QObject
{
    Q_OBJECT

private slots:
    void header();
    void escaping_data();
    void escaping();
    void unicodeAlwaysHasFallback();
    void runFormatting_data();
    void runFormatting();
    void colours();
    void paragraphProperties_data();
    void paragraphProperties();
    void everyParagraphStartsWithPard();
    void table();
    void mergedCells();
    void tableAlignment();
    void nestedTable();
    void adjacentEqualImages();
    void picturesKeepTheirOwnBytes_data();
    void picturesKeepTheirOwnBytes();
    void hyperlink();
    void listMarkers();
    void selection();
    void emptySelection();
};

void TestRtfWriter::header()
{
    // The default font takes entry 0, which \deff0 refers to, and fonts met in the text follow it.
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    QTextCharFormat serif;
    serif.setFontFamilies({QStringLiteral("DejaVu Serif")});
    QTextCursor(&doc).insertText(QStringLiteral("x"), serif);
    const QByteArray rtf = rtf::write(doc);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    QVERIFY(rtf.contains("\\uc1"));
    QVERIFY(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 DejaVu Sans;}"
                         "{\\f1\\fnil\\fcharset0 DejaVu Serif;}}"));
    // Even without colours the table keeps its lone semicolon, the entry for the automatic colour.
    QVERIFY(rtf.contains("{\\colortbl;}"));
    QVERIFY(rtf.indexOf("{\\fonttbl") < rtf.indexOf("\\pard"));
    // 11 points are 22 half-points.
    QVERIFY(rtf.contains("{\\f1\\fs22 x}"));
    QVERIFY(bracesBalanced(rtf));
}

void TestRtfWriter::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("backslash and braces")
        << QStringLiteral("a\\b{c}") << QByteArray("a\\\\b\\{c\\}");
    // The space after \tab only ends the control word, and a reader swallows it. Symbols such as
    // \~ and \- need no such delimiter, so the text follows them directly.
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QByteArray("a\\line b");
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b") << QByteArray("a\\~b");
    QTest::newRow("soft hyphen") << QStringLiteral("a\u00ADb") << QByteArray("a\\-b");
    QTest::newRow("non-breaking hyphen") << QStringLiteral("a\u2011b") << QByteArray("a\\_b");
    QTest::newRow("Latin-1 letter") << QStringLiteral("caf\u00E9") << QByteArray("caf\\'e9");
    // \' takes exactly two hex digits, so in \'805 the 5 is already text.
    QTest::newRow("euro sign from the 0x80 row")
        << QStringLiteral("\u20AC5") << QByteArray("\\'805");
    QTest::newRow("curly quotes") << QStringLiteral("\u201Cq\u201D") << QByteArray("\\'93q\\'94");
    QTest::newRow("Cyrillic") << QStringLiteral("\u042F") << QByteArray("\\u1071?");
    QTest::newRow("above 32767 is negative") << QStringLiteral("\uFB01") << QByteArray("\\u-1279?");
    // Each half of the pair is escaped by itself and has its own fallback: 0xD835 becomes -10187
    // and 0xDD04 becomes -8956.
    QTest::newRow("non-BMP as a surrogate pair")
        << QString::fromUcs4(U"\U0001D504") << QByteArray("\\u-10187?\\u-8956?");
    QTest::newRow("control characters dropped") << QStringLiteral("a\u0001\u0085b")
                                                << QByteArray("a"
                                                              "b");
    // Without the space a reader would take the digit as the parameter of \tab.
    QTest::newRow("digits after a control word") << QStringLiteral("\t1") << QByteArray("\\tab 1");
}

void TestRtfWriter::escaping()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QByteArray rtf = writeText(text);
    const QByteArray body = bodyOf(rtf);
    // The leading space ends the run's last control word and the brace closes the run, so the
    // match covers the whole text and leaves no room for extra characters.
    QVERIFY2(body.contains(" " + expected + "}"), body.constData());
    QVERIFY(bracesBalanced(rtf));
    // The cast is needed where char is signed: a byte of 0x80 or more would be negative there and
    // pass the comparison.
    for (char c : rtf)
        QVERIFY(uchar(c) < 0x80);
}

void TestRtfWriter::unicodeAlwaysHasFallback()
{
    QString text;
    // The step of 37 samples many scripts cheaply, and the range stops short of the surrogates,
    // which are not characters on their own. The emoji added below supplies a valid pair.
    for (char16_t u = 0x100; u < 0xD800; u += 37)
        text += QChar(u);
    const QByteArray rtf = writeText(text + QString::fromUcs4(U"\U0001F600x"));
    const QRegularExpression unicode(QStringLiteral("\\\\u(-?\\d+)(.)"));
    auto it = unicode.globalMatch(QString::fromLatin1(rtf));
    int count = 0;
    while (it.hasNext()) {
        const auto match = it.next();
        QCOMPARE(match.captured(2), QStringLiteral("?"));
        const int n = match.captured(1).toInt();
        QVERIFY(n >= -32768 && n <= 32767);
        ++count;
    }
    // Guards against a loop that passes because it matched nothing.
    QVERIFY(count > 100);
}

// The controls are what must stand between \f0 and the text, complete and in this order. A format
// without a size takes the 12 points that runFormatting() sets as default, hence \fs24. The format
// is reset before the next row so that properties don't pile up.
void TestRtfWriter::runFormatting_data()
{
    QTest::addColumn<QTextCharFormat>("format");
    QTest::addColumn<QByteArray>("controls");
    QTextCharFormat f;
    f.setFontWeight(QFont::DemiBold);
    QTest::newRow("demibold is bold") << f
                                      << QByteArray("\\fs24"
                                                    "\\b");
    f = {};
    f.setFontWeight(QFont::Medium);
    QTest::newRow("medium is not bold") << f << QByteArray("\\fs24");
    f = {};
    f.setFontItalic(true);
    QTest::newRow("italic") << f
                            << QByteArray("\\fs24"
                                          "\\i");
    f = {};
    f.setFontUnderline(true);
    QTest::newRow("underline") << f
                               << QByteArray("\\fs24"
                                             "\\ul");
    f = {};
    f.setFontStrikeOut(true);
    QTest::newRow("strike") << f
                            << QByteArray("\\fs24"
                                          "\\strike");
    f = {};
    f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    QTest::newRow("superscript") << f
                                 << QByteArray("\\fs24"
                                               "\\super");
    f = {};
    f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    QTest::newRow("subscript") << f
                               << QByteArray("\\fs24"
                                             "\\sub");
    f = {};
    f.setFontCapitalization(QFont::AllUppercase);
    QTest::newRow("all caps") << f
                              << QByteArray("\\fs24"
                                            "\\caps");
    f = {};
    // The offset is a percentage of the font size: 25% of 12 points is 3 points, or 6 half-points.
    f.setBaselineOffset(25);
    QTest::newRow("raised by half-points") << f
                                           << QByteArray("\\fs24"
                                                         "\\up6");
    f = {};
    f.setFontPointSize(10);
    // The run's own size counts, not the default: 30% of 10 points is again 3 points, so \dn6.
    f.setBaselineOffset(-30);
    QTest::newRow("lowered by half-points of its own size") << f
                                                            << QByteArray("\\fs20"
                                                                          "\\dn6");
    f = {};
    f.setFontPointSize(13.5);
    QTest::newRow("size in half points") << f << QByteArray("\\fs27");
    f = {};
    f.setFontWeight(QFont::Bold);
    f.setFontItalic(true);
    f.setFontUnderline(true);
    QTest::newRow("bold italic underline") << f
                                           << QByteArray("\\fs24"
                                                         "\\b\\i\\ul");
}

void TestRtfWriter::runFormatting()
{
    QFETCH(QTextCharFormat, format);
    QFETCH(QByteArray, controls);
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    QTextCursor cursor(&doc);
    // The plain run shows that a styled neighbour does not change it, and keeps the styled text
    // from being the only run.
    cursor.insertText(QStringLiteral("plain "));
    cursor.insertText(QStringLiteral("styled"), format);
    const QByteArray body = bodyOf(rtf::write(doc));
    QVERIFY2(body.contains("{\\f0\\fs24 plain }"), body.constData());
    QVERIFY2(body.contains("{\\f0" + controls + " styled}"), body.constData());
}

void TestRtfWriter::colours()
{
    QTextDocument doc;
    QTextCharFormat format;
    format.setForeground(QColor(255, 0, 0));
    format.setBackground(QColor(0, 0, 255));
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("a"), format);
    // Blue was the background of the first run and is now also the foreground. It must reuse its
    // entry, so the table holds two colours. Index 0 is the automatic colour, which makes red 1
    // and blue 2.
    format.setForeground(QColor(0, 0, 255));
    cursor.insertText(QStringLiteral("b"), format);
    const QByteArray rtf = rtf::write(doc);
    QVERIFY(rtf.contains("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"));
    QVERIFY(rtf.contains("\\cf1\\cb2\\highlight2 a}"));
    QVERIFY(rtf.contains("\\cf2\\cb2\\highlight2 b}"));
}

void TestRtfWriter::paragraphProperties_data()
{
    QTest::addColumn<QTextBlockFormat>("format");
    QTest::addColumn<QByteArray>("controls");
    QTextBlockFormat f;
    // The brace that ends these strings opens the first run, so the rows also prove that unset
    // properties write nothing.
    QTest::newRow("default is left") << f << QByteArray("\\pard\\ql{");
    f.setAlignment(Qt::AlignRight);
    QTest::newRow("right") << f << QByteArray("\\pard\\qr{");
    f.setAlignment(Qt::AlignHCenter);
    QTest::newRow("centre") << f << QByteArray("\\pard\\qc{");
    f.setAlignment(Qt::AlignJustify);
    QTest::newRow("justify") << f << QByteArray("\\pard\\qj{");
    f = {};
    // At 15 twips to a pixel, 48, 24 and -12 become 720, 360 and -180. A negative first-line
    // indent is a hanging one.
    f.setLeftMargin(48);
    f.setRightMargin(24);
    f.setTextIndent(-12);
    QTest::newRow("indents in twips") << f << QByteArray("\\pard\\ql\\li720\\ri360\\fi-180{");
    f = {};
    f.setTopMargin(8);
    f.setBottomMargin(16);
    QTest::newRow("spacing in twips") << f << QByteArray("\\pard\\ql\\sb120\\sa240{");
    f = {};
    // With \slmult1 the value counts in 240ths of a line: 150% is 360.
    f.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    QTest::newRow("proportional line height") << f << QByteArray("\\pard\\ql\\sl360\\slmult1{");
    f = {};
    // The sign tells exact from minimum: 20 pixels are 300 twips, written as -300 for an exact
    // height and as 300 in the next row for "at least".
    f.setLineHeight(20, QTextBlockFormat::FixedHeight);
    QTest::newRow("exact line height") << f << QByteArray("\\pard\\ql\\sl-300\\slmult0{");
    f = {};
    f.setLineHeight(20, QTextBlockFormat::MinimumHeight);
    QTest::newRow("at least line height") << f << QByteArray("\\pard\\ql\\sl300\\slmult0{");
    using T = QTextOption;
    f = {};
    // The kind of a stop comes before its \tx, and a left stop has no word for it. Positions are
    // converted like margins: 48 gives 720 and 288 gives 4320.
    f.setTabPositions({T::Tab(48, T::LeftTab), T::Tab(96, T::RightTab), T::Tab(192, T::CenterTab),
                       T::Tab(288, T::DelimiterTab, u'.')});
    QTest::newRow("tab stops in twips")
        << f << QByteArray("\\pard\\ql\\tx720\\tqr\\tx1440\\tqc\\tx2880\\tqdec\\tx4320{");
    f = {};
    f.setTabPositions({T::Tab(96, T::RightTab), T::Tab(192, T::LeftTab), T::Tab(200, T::LeftTab)});
    // Leaders are matched to stops by index: the dot belongs to the stop at 96, the space means
    // none for the one at 192, and "=" belongs to the one at 200, which is written as 3000.
    f.setProperty(rtf::tabLeadersProperty, QStringLiteral(". ="));
    QTest::newRow("tab leaders kept")
        << f << QByteArray("\\pard\\ql\\tldot\\tqr\\tx1440\\tx2880\\tleq\\tx3000{");
}

void TestRtfWriter::paragraphProperties()
{
    QFETCH(QTextBlockFormat, format);
    QFETCH(QByteArray, controls);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.setBlockFormat(format);
    cursor.insertText(QStringLiteral("text"));
    const QByteArray body = bodyOf(rtf::write(doc));
    // bodyOf() begins at the first \pard, so this checks the first paragraph from its very start.
    QVERIFY2(body.startsWith(controls), body.constData());
}

void TestRtfWriter::everyParagraphStartsWithPard()
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    QTextCursor cursor(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertText(QStringLiteral("one"));
    cursor.insertBlock(centred);
    cursor.insertText(QStringLiteral("two"));
    // Passing a default format ends the centring; a plain insertBlock() would carry the current
    // block's format on. The next call does just that with the default format, which leaves this
    // third paragraph empty.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("four"));
    const QByteArray body = bodyOf(rtf::write(doc));
    // The empty paragraph has no run group but still has its \pard and \par. Since \pard resets
    // paragraph properties, the centring can't leak into what follows.
    QCOMPARE(body, QByteArray("\\pard\\ql{\\f0\\fs24 one}\\par\n"
                              "\\pard\\qc{\\f0\\fs24 two}\\par\n"
                              "\\pard\\ql\\par\n"
                              "\\pard\\ql{\\f0\\fs24 four}\\par\n"));
}

void TestRtfWriter::table()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextTableFormat format;
    format.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 200)});
    QTextTable* table = cursor.insertTable(3, 2, format);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("A1"));
    QTextCursor cell = table->cellAt(2, 1).firstCursorPosition();
    cell.insertText(QStringLiteral("C2 first"));
    cell.insertBlock();
    cell.insertText(QStringLiteral("C2 second"));
    const QByteArray rtf = rtf::write(doc);
    QCOMPARE(rtf.count("\\trowd"), 3);
    // \cellx gives the right edge of a cell, not its width, so the values add up: 100 pixels are
    // 1500 twips, and 200 more reach 4500. The definition is repeated for the three rows.
    QCOMPARE(rtf.count("\\cellx1500\\cellx4500"), 3);
    // Each cell's last paragraph mark says its format: the document's default is not 12 points.
    QCOMPARE(rtf.count("\\cell}\n"), 6);
    QCOMPARE(rtf.count("\\row\n"), 3);
    QVERIFY(rtf.contains("\\pard\\intbl\\ql{\\f0\\fs"));
    // Inside a cell \par separates paragraphs, and the last one ends in \cell instead. No font is
    // set here, so \fs18 relies on an application default of 9 points.
    QVERIFY(rtf.contains(" C2 first}{\\f0\\fs18 \\par}\n\\pard\\intbl\\ql{"));
    QVERIFY(rtf.contains(" C2 second}{\\f0\\fs18 \\cell}\n\\row\n"));
    // Every paragraph between the first row and the last \row is inside the table.
    const QByteArray inside =
        rtf.mid(rtf.indexOf("\\trowd"), rtf.lastIndexOf("\\row") - rtf.indexOf("\\trowd"));
    QCOMPARE(inside.count("\\pard"), inside.count("\\pard\\intbl"));
    QVERIFY(bracesBalanced(rtf));
}

void TestRtfWriter::mergedCells()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextTable* table = cursor.insertTable(2, 3);
    // The first merge joins two columns in the top row, the second joins both rows of the last
    // column. That leaves four real cells and two covered positions in a grid of six.
    table->mergeCells(0, 0, 1, 2);
    table->mergeCells(0, 2, 2, 1);
    const QByteArray rtf = rtf::write(doc);
    // Without width constraints the 9360 twips are shared equally, 3120 to a column. \clmgf and
    // \clvmgf start a horizontal and a vertical merge, \clmrg and \clvmrg continue them, and
    // covered cells still need their own \cellx.
    QVERIFY(rtf.contains(
        "\\trowd\\trgaph108\\trleft0\\clmgf\\cellx3120\\clmrg\\cellx6240\\clvmgf\\cellx9360\n"));
    QVERIFY(rtf.contains("\\trowd\\trgaph108\\trleft0\\cellx3120\\cellx6240\\clvmrg\\cellx9360\n"));
    // Covered cells have no paragraph, so no mark to format.
    QCOMPARE(rtf.count("\\cell}\n"), 4);
    QCOMPARE(rtf.count("\\cell\n"), 2);
}

void TestRtfWriter::tableAlignment()
{
    QTextDocument doc;
    QTextTableFormat format;
    format.setAlignment(Qt::AlignHCenter);
    QTextCursor(&doc).insertTable(2, 1, format);
    // Alignment belongs to the row definition in RTF, so it has to appear once for both of the
    // rows.
    QCOMPARE(rtf::write(doc).count("\\trowd\\trgaph108\\trleft0\\trqc\\cellx9360\n"), 2);
}

void TestRtfWriter::nestedTable()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextTable* outer = cursor.insertTable(1, 2);
    QTextCursor inCell = outer->cellAt(0, 1).firstCursorPosition();
    QTextTable* inner = inCell.insertTable(2, 2);
    inner->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("deep"));
    const QByteArray rtf = rtf::write(doc);
    // Cells and rows below the top level end in \nestcell and \nestrow, so the four inner cells
    // and two inner rows must not show up among the \cell and \row counts further down.
    QCOMPARE(rtf.count("\\nestcell"), 4);
    QCOMPARE(rtf.count("\\nestrow"), 2);
    QCOMPARE(rtf.count("{\\*\\nesttableprops\\trowd"), 2);
    // \itap2 gives the nesting depth, which tells a reader that this paragraph belongs to the
    // inner table.
    QVERIFY(rtf.contains("\\pard\\intbl\\itap2\\ql{\\f0\\fs"));
    QVERIFY(rtf.contains(" deep}{\\f0\\fs18 \\nestcell}"));
    QCOMPARE(rtf.count("\\row\n"), 1);
    QCOMPARE(rtf.count("\\cell}\n"), 2);
    QVERIFY(bracesBalanced(rtf));
}

void TestRtfWriter::adjacentEqualImages()
{
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("red")), testImage(Qt::red));
    QTextImageFormat image;
    image.setName(QStringLiteral("red"));
    image.setWidth(40);
    image.setHeight(30);
    QTextCursor cursor(&doc);
    cursor.insertImage(image);
    cursor.insertImage(image);
    // Makes sure the case is really met: Qt has merged the two images into one fragment of two
    // characters, and the writer must still produce a picture for each.
    QCOMPARE(doc.begin().begin().fragment().length(), 2);
    const QByteArray rtf = rtf::write(doc);
    // \picw and \pich hold the pixel size of the image, the goals its shown size in twips: 40 x 15
    // = 600 and 30 x 15 = 450.
    QCOMPARE(rtf.count("{\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal450\n89504e47"), 2);
    QVERIFY(rtf.contains("\\fs" + QByteArray::number(qRound(doc.defaultFont().pointSizeF() * 2)) +
                         " {\\pict"));
    QVERIFY(bracesBalanced(rtf));
}

void TestRtfWriter::picturesKeepTheirOwnBytes_data()
{
    QTest::addColumn<QByteArray>("blip");
    QTest::addColumn<QByteArray>("data");
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Encodes the shared image in memory, so the test needs no files and knows the exact bytes to
    // look for.
    const auto encoded = [&](const char* format, int quality) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format, quality);
        return bytes;
    };
    QTest::newRow("JPEG") << QByteArray("\\jpegblip") << encoded("JPG", 90);
    // Stored without compression, unlike what the writer would make of it.
    QTest::newRow("PNG") << QByteArray("\\pngblip") << encoded("PNG", 100);
}

void TestRtfWriter::picturesKeepTheirOwnBytes()
{
    // A picture goes back as the file had it: a JPEG stays a JPEG, its bytes the same.
    QFETCH(QByteArray, blip);
    QFETCH(QByteArray, data);
    // The goal size matches the image at 15 twips to a pixel: 16 gives 240 and 12 gives 180.
    const QByteArray input =
        "{\\rtf1\\ansi a{\\pict" + blip + "\\picwgoal240\\pichgoal180 " + data.toHex() + "}b\\par}";
    QTextDocument doc;
    QVERIFY(rtf::readInto(doc, input).ok());
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    // Writing the document and writing a selection of all of it must both keep the original bytes.
    for (const QByteArray& written : {rtf::write(doc), rtf::writeSelection(all)}) {
        const qsizetype at = written.indexOf("{\\pict");
        QVERIFY(at >= 0);
        // Hex data contains no braces, so the first closing brace after \pict ends the picture.
        QByteArray pict = written.mid(at, written.indexOf('}', at) - at);
        QVERIFY2(pict.startsWith("{\\pict" + blip), pict.left(40).constData());
        // The writer puts line breaks into the group, while toHex() gives one unbroken string.
        pict.replace('\n', "");
        QVERIFY(pict.endsWith(data.toHex()));
    }
}

void TestRtfWriter::hyperlink()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("see "));
    QTextCharFormat link;
    link.setAnchor(true);
    // The address holds a space and quotes on purpose. The space may stay inside the quoted
    // argument, but a quote would end it early and is expected as %22.
    link.setAnchorHref(QStringLiteral("https://example.org/a b?q=\"x\""));
    cursor.insertText(QStringLiteral("the "), link);
    link.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("site"), link);
    QTextCharFormat bookmark;
    bookmark.setAnchor(true);
    bookmark.setAnchorHref(QStringLiteral("#top"));
    cursor.insertText(QStringLiteral(" up"), bookmark);
    const QByteArray rtf = rtf::write(doc);
    QVERIFY2(rtf.contains("{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a b?q=%22x%22\"}}"
                          "{\\fldrslt{\\f0"),
             rtf.constData());
    // The two runs with the same address share one field although their formatting differs; the
    // bookmark is the second field.
    QCOMPARE(rtf.count("\\field"), 2);
    QVERIFY(rtf.contains(" the }{\\f0"));
    // The three braces close the run, the field result and the field.
    QVERIFY(rtf.contains("\\b site}}}"));
    // A leading "#" marks a place in the document: it becomes the \l switch, whose backslash is
    // itself escaped, and the "#" is dropped.
    QVERIFY(rtf.contains("{HYPERLINK \\\\l \"top\"}"));
    QVERIFY(bracesBalanced(rtf));
}

void TestRtfWriter::listMarkers()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("bullet"));
    // The default block format takes this block out of the bullet list, so the next insertList()
    // starts a separate one.
    cursor.insertBlock(QTextBlockFormat());
    QTextListFormat numbered;
    numbered.setStyle(QTextListFormat::ListDecimal);
    // Indents count from 1 but RTF levels from 0, so indent 2 is expected as \ilvl1.
    numbered.setIndent(2);
    cursor.insertList(numbered);
    cursor.insertText(QStringLiteral("first"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("second"));
    const QByteArray rtf = rtf::write(doc);
    QVERIFY(rtf.contains("{\\*\\listtable"));
    QVERIFY(rtf.contains("{\\listoverride\\listid1\\listoverridecount0\\ls1}"));
    // \listtext carries the finished marker for readers that don't know list tables, so the
    // numbers 1 and 2 must be worked out while writing.
    QVERIFY(rtf.contains("\\ls1\\ilvl0{\\listtext\\f0\\fs"));
    QVERIFY(rtf.contains(" \\'95\\tab}"));
    QVERIFY(rtf.contains("\\ls2\\ilvl1{\\listtext\\f0"));
    QVERIFY(rtf.contains(" 1.\\tab}"));
    QVERIFY(rtf.contains(" 2.\\tab}"));
    // The level text starts with its length, \'02 for two characters: a placeholder for the number
    // of level index 1, then the full stop. \levelnumbers says the placeholder is the first
    // character.
    QVERIFY(rtf.contains("{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}"));
    QVERIFY(bracesBalanced(rtf));
}

void TestRtfWriter::selection()
{
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("blue")),
                    testImage(Qt::blue));
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("before "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("chosen"), bold);
    QTextImageFormat image;
    image.setName(QStringLiteral("blue"));
    cursor.insertImage(image);
    cursor.insertText(QStringLiteral(" after"));
    // "before " fills positions 0 to 7, "chosen" runs to 13 and the image to 14. Selecting 3 to 14
    // therefore takes "ore ", the bold word and the picture, and stops just before " after".
    cursor.setPosition(3);
    cursor.setPosition(14, QTextCursor::KeepAnchor);
    const QByteArray rtf = rtf::writeSelection(cursor);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    QVERIFY(rtf.contains(" ore }{\\f0"));
    QVERIFY(rtf.contains("\\b chosen}"));
    QCOMPARE(rtf.count("\\pngblip"), 1);
    QVERIFY(!rtf.contains("bef"));
    QVERIFY(!rtf.contains("after"));
    QVERIFY(bracesBalanced(rtf));
}

// A cursor without a selection must still give a complete RTF document with its header, but with
// no paragraph in it.
void TestRtfWriter::emptySelection()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("text"));
    const QByteArray rtf = rtf::writeSelection(cursor);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    QVERIFY(rtf.contains("{\\fonttbl"));
    QVERIFY(!rtf.contains("text"));
    // Nothing selected pastes as nothing, not as an empty paragraph.
    QVERIFY(!rtf.contains("\\pard"));
    QVERIFY(!rtf.contains("\\par"));
    QVERIFY(bracesBalanced(rtf));
}

QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
