/*
 * Checks that RTF with no counterpart in a QTextDocument is carried along as raw pieces and
 * written back where it stood. The pieces are properties of character, block, list and frame
 * formats; a marker is one object replacement character whose format holds its kind and RTF. Some
 * tests build such documents by hand and inspect the written bytes, others read RTF, write it and
 * read it again. The helpers for checking, renumbering, merging and interpreting pieces are tested
 * directly as well. Pieces refer to fonts, colours and lists by number, so many tests watch that
 * the tables and these numbers stay in step.
 */
#include "support/TestSupport.h"

#include "RtfReadSupport.h"
#include "rtf/DocumentSetup.h"
#include "rtf/KeptMerge.h"
#include "rtf/KeptParts.h"
#include "rtf/KeptRtf.h"
#include "rtf/Rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

using namespace rtf;

namespace {

// The object type makes the character a marker and the kind says which; the kind alone is not
// enough, as notPrinted() checks. The piece is the raw RTF the writer has to put in the
// character's place.
QTextCharFormat markerFormat(kept::MarkerKind kind, const QByteArray& piece)
{
    QTextCharFormat f;
    f.setObjectType(kept::markerObjectType);
    f.setProperty(kept::MarkerKindProperty, int(kind));
    f.setProperty(kept::MarkerRtfProperty, piece);
    return f;
}

// Puts the earlier character format back, because a cursor goes on inserting in the format of the
// character before it. Without this, text inserted next with no format of its own, such as " due"
// in notesAndFields(), would carry the marker's properties and count as a marker itself.
void insertMarker(QTextCursor& c, const QTextCharFormat& marker)
{
    const QTextCharFormat plain = c.charFormat();
    c.insertText(QString(QChar::ObjectReplacementCharacter), marker);
    c.setCharFormat(plain);
}

// "Before", one marker, "After".
void markedDocument(QTextDocument& doc, const QTextCharFormat& marker)
{
    // "Before" fills positions 0 to 5, so the marker stands at 6 and "After" starts at 7.
    // lostPartReported() and selectionTakesKeptTables() count on these positions.
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Before"), QTextCharFormat());
    insertMarker(c, marker);
    c.insertText(QStringLiteral("After"), QTextCharFormat());
}

// frameFormat() returns a copy, so the changed format has to be set again. The other properties
// stay in it, which lets several calls build up the root frame one property at a time.
void setRoot(QTextDocument& doc, int property, const QVariant& value)
{
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setProperty(property, value);
    doc.rootFrame()->setFrameFormat(root);
}

// Tables whose entries the body does not use: a kept header names Courier New and red.
void keepTables(QTextDocument& doc)
{
    // The numbers leave a gap, \f0 and then \f3, so a writer that numbered fonts by their place in
    // the table would be caught.
    setRoot(doc, kept::FontTableProperty,
            QByteArray("{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
                       "{\\f3\\fmodern\\fcharset204 Courier New;}}"));
    // The lone semicolon at the start is entry 0, the automatic colour, so red is \cf1 and green
    // is \cf2.
    setRoot(doc, kept::ColorTableProperty,
            QByteArray("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"));
}

// Moves on by one byte after a hit, so overlapping matches count too: "}}" occurs twice in "}}}".
qsizetype occurrences(const QByteArray& haystack, const QByteArray& needle)
{
    qsizetype n = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
        ++n;
    return n;
}

// A failed read gives a text that no test expects, so it shows up as an ordinary mismatch in the
// caller's comparison. Markers do not appear in the result: a document with "Before", a marker and
// "After" comes back as "BeforeAfter".
QString readBack(const QByteArray& rtf)
{
    QTextDocument doc;
    if (!rtf::readInto(doc, rtf).ok())
        return QStringLiteral("<unreadable>");
    return rtftest::plainText(doc);
}

} // namespace

// A slot whose name ends in _data fills the rows for the slot without that ending. The tests build
// their own documents and share no members, so each can be run alone.
class TestRtfKept : public QObject
{
    Q_OBJECT

private slots:
    void markerWrittenInPlace_data();
    void markerWrittenInPlace();
    void equalMarkersSideBySide();
    void hiddenTextFromItsCharacters();
    void fieldAroundItsResult();
    void adjacentFieldsStayApart();
    void fieldAcrossParagraphs();
    void sectionStartsItsParagraph();
    void sectionInsideTableMovesAfterIt();
    void paragraphControlsBeforeOwn();
    void characterControlsOnRun();
    void documentPartsAndGenerator();
    void keptTablesStartWrittenOnes();
    void keptHeaderNamesFontAndColour();
    void keptListsKeepNumbers();
    void textBoxInsideItsShape();
    void selectionTakesKeptTables();
    void brokenPieces_data();
    void brokenPieces();
    void brokenMarkerDoesNotSwallowText();
    void lostPartReported();
    void renumbering();
    void pasteMergesTables();
    void pageSetupFromKeptParts();
    void notesAndFields();
    void noteTextRead_data();
    void notPrinted_data();
    void notPrinted();
    void noteTextRead();
    void plainTextOfPiece();
    void hostileThroughSave_data();
    void hostileThroughSave();
    void keptPartRoundTrip_data();
    void keptPartRoundTrip();
    void notesNumberedAndShown();
    void objectsShownAsOnePlaceholder_data();
    void objectsShownAsOnePlaceholder();
    void readSetupSurvivesRoundTrip();
    void copiedNoteAndCommentPastedOnce();
    void textBoxShownAndWrittenBack_data();
    void textBoxShownAndWrittenBack();
    void rangesAcrossTableCells();
    void sectionAfterTableOrTextBox_data();
    void sectionAfterTableOrTextBox();
    void sectionWithoutTextAfterIt_data();
    void sectionWithoutTextAfterIt();
    void tableControlsKept_data();
    void tableControlsKept();
};

void TestRtfKept::markerWrittenInPlace_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("piece");
    QTest::newRow("footnote with automatic mark")
        << int(kept::MarkerKind::Footnote)
        << QByteArray("{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Nota.}");
    QTest::newRow("endnote") << int(kept::MarkerKind::Endnote)
                             << QByteArray("{\\super\\chftn}{\\footnote\\ftnalt\\pard Fine.}");
    // \chatn stands between the groups rather than inside one. A bare control word like this is
    // allowed in a marker's piece as long as it shows no text, so the whole sequence has to come
    // back unbroken.
    QTest::newRow("comment")
        << int(kept::MarkerKind::Annotation)
        << QByteArray("{\\*\\atnid AB}{\\*\\atnauthor Anna}\\chatn{\\*\\annotation\\pard "
                      "Da rivedere.}");
    QTest::newRow("bookmark start")
        << int(kept::MarkerKind::BookmarkStart) << QByteArray("{\\*\\bkmkstart capitolo1}");
    QTest::newRow("object") << int(kept::MarkerKind::Object) << QByteArray("{\\*\\objdata 0102ab}");
    QTest::newRow("unknown destination")
        << int(kept::MarkerKind::Other) << QByteArray("{\\*\\xmlopen{\\xmlname tag}}");
    QTest::newRow("hidden text") << int(kept::MarkerKind::Hidden)
                                 << QByteArray("{\\v parole nascoste}");
}

// A sound piece has to come out byte for byte, once and between its neighbours, and with nothing
// reported. Reading the result back also shows that the placeholder character did not end up in
// the file as text.
void TestRtfKept::markerWrittenInPlace()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, piece);
    QTextDocument doc;
    markedDocument(doc, markerFormat(kept::MarkerKind(kind), piece));
    WriteReport report;
    const QByteArray rtf = rtf::write(doc, report);
    QCOMPARE(occurrences(rtf, piece), 1);
    QVERIFY(rtf.indexOf("Before") < rtf.indexOf(piece));
    QVERIFY(rtf.indexOf(piece) < rtf.indexOf("After"));
    QVERIFY(report.lost.empty());
    QCOMPARE(report.repaired, 0);
    QCOMPARE(readBack(rtf), QStringLiteral("BeforeAfter"));
}

void TestRtfKept::equalMarkersSideBySide()
{
    // Qt makes one fragment of the two: each character is still one part.
    QTextDocument doc;
    QTextCursor c(&doc);
    const QTextCharFormat marker =
        markerFormat(kept::MarkerKind::Other, QByteArray("{\\*\\mine x}"));
    insertMarker(c, marker);
    insertMarker(c, marker);
    QCOMPARE(occurrences(rtf::write(doc), "{\\*\\mine x}"), 2);
}

void TestRtfKept::hiddenTextFromItsCharacters()
{
    QTextDocument doc;
    QTextCharFormat marker = markerFormat(kept::MarkerKind::Hidden, {});
    // This marker has an empty piece and carries its characters in MarkerTextProperty instead, so
    // the writer has to build the \v group from them.
    marker.setProperty(kept::MarkerTextProperty, QStringLiteral("segreto"));
    markedDocument(doc, marker);
    const QByteArray rtf = rtf::write(doc);
    QVERIFY(rtf.contains("\\v segreto}"));
    QCOMPARE(readBack(rtf), QStringLiteral("BeforeAfter"));
}

void TestRtfKept::fieldAroundItsResult()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Oggi è "), QTextCharFormat());
    // The field is described on its result's characters: the instruction, an id that tells which
    // runs belong to the same field, and the extra controls that go right after \field.
    QTextCharFormat field;
    field.setProperty(kept::FieldInstructionProperty, QStringLiteral(" DATE \\@ \"dd/MM/yyyy\" "));
    field.setProperty(kept::FieldIdProperty, 1);
    field.setProperty(kept::FieldRtfProperty, QByteArray("\\fldlock"));
    c.insertText(QStringLiteral("22/12/2026"), field);
    c.insertText(QStringLiteral("."), QTextCharFormat());
    const QByteArray rtf = rtf::write(doc);
    // The first of the two spaces after \fldinst ends the control word, the second is the one the
    // instruction starts with. The instruction's single backslash is doubled in the file, because
    // a lone one would start a control word.
    QVERIFY2(rtf.contains("{\\field\\fldlock{\\*\\fldinst  DATE \\\\@ \"dd/MM/yyyy\" }{\\fldrslt "),
             rtf.constData());
    const qsizetype result = rtf.indexOf("22/12/2026");
    QVERIFY(rtf.indexOf("\\fldrslt") < result);
    // The first closing brace after the date must already be the first of a pair: the result's
    // group and the field's group end together, so the full stop that follows is outside the
    // field.
    QCOMPARE(rtf.indexOf("}}", result), rtf.indexOf('}', result));
    QCOMPARE(readBack(rtf), QStringLiteral("Oggi è 22/12/2026."));
}

void TestRtfKept::adjacentFieldsStayApart()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat field;
    field.setProperty(kept::FieldInstructionProperty, QStringLiteral(" PAGE "));
    field.setProperty(kept::FieldIdProperty, 1);
    c.insertText(QStringLiteral("1"), field);
    // The instruction stays the same and just the id changes. Without the id, two neighbouring
    // page numbers could not be told from one field whose result is split into runs.
    field.setProperty(kept::FieldIdProperty, 2);
    c.insertText(QStringLiteral("2"), field);
    QCOMPARE(occurrences(rtf::write(doc), "{\\field{\\*\\fldinst  PAGE }"), 2);
}

void TestRtfKept::fieldAcrossParagraphs()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat field;
    field.setProperty(kept::FieldInstructionProperty, QStringLiteral(" TOC \\o "));
    // Both runs carry id 7, so they are one field although a paragraph ends between them. The
    // writer has to keep the field open across that paragraph end instead of writing the
    // instruction twice.
    field.setProperty(kept::FieldIdProperty, 7);
    c.insertText(QStringLiteral("Capitolo uno"), field);
    c.insertBlock();
    c.insertText(QStringLiteral("Capitolo due"), field);
    c.insertBlock();
    c.insertText(QStringLiteral("Testo"), QTextCharFormat());
    const QByteArray rtf = rtf::write(doc);
    QCOMPARE(occurrences(rtf, "\\fldinst"), 1);
    // The first double brace after the second run closes the result and the field, which must
    // happen before "Testo", or that paragraph would become part of the table of contents.
    const qsizetype end = rtf.indexOf("}}", rtf.indexOf("Capitolo due"));
    QVERIFY(end < rtf.indexOf("Testo"));
    QCOMPARE(readBack(rtf), QStringLiteral("Capitolo uno\nCapitolo due\nTesto"));
}

void TestRtfKept::sectionStartsItsParagraph()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Verticale"));
    QTextBlockFormat landscape;
    // A section is a property of the block it begins with, not of the one before it. The writer
    // therefore has to look ahead: the paragraph before ends with \sect, and the section's
    // controls follow.
    landscape.setProperty(kept::SectionProperty,
                          QByteArray("\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\sbknone"));
    c.insertBlock(landscape);
    c.insertText(QStringLiteral("Orizzontale"));
    const QByteArray rtf = rtf::write(doc);
    const qsizetype section = rtf.indexOf("\\sectd\\lndscpsxn");
    QVERIFY(section > rtf.indexOf("Verticale"));
    QVERIFY(section < rtf.indexOf("Orizzontale"));
    // The paragraph before the section ends it, with no empty paragraph between.
    QVERIFY(rtf.mid(rtf.indexOf("Verticale"), section - rtf.indexOf("Verticale"))
                .contains("\\sect}\n"));
    // Two paragraphs but one \par: the first is ended by \sect, and just the last one ends with
    // \par. A second \par would come back as an empty paragraph between the two sections.
    QCOMPARE(occurrences(rtf, "\\par}\n"), 1);
    QCOMPARE(readBack(rtf), QStringLiteral("Verticale\nOrizzontale"));
}

void TestRtfKept::sectionInsideTableMovesAfterIt()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Prima"));
    QTextTable* table = c.insertTable(1, 2);
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    QTextBlockFormat section;
    // The section sits on a block inside a table cell, where RTF cannot start one. It must not be
    // lost for that, so the writer holds it back until the row has been written.
    section.setProperty(kept::SectionProperty, QByteArray("\\sectd\\lndscpsxn"));
    cell.setBlockFormat(section);
    cell.insertText(QStringLiteral("Cella"));
    const QByteArray rtf = rtf::write(doc);
    QCOMPARE(occurrences(rtf, "\\sectd\\lndscpsxn"), 1);
    QVERIFY(rtf.indexOf("\\sectd\\lndscpsxn") > rtf.indexOf("\\row"));
}

void TestRtfKept::paragraphControlsBeforeOwn()
{
    QTextDocument doc;
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    format.setProperty(kept::ParagraphRtfProperty, QByteArray("\\s2\\brdrb\\brdrs\\brdrw10"));
    QTextCursor c(&doc);
    c.setBlockFormat(format);
    c.insertText(QStringLiteral("Titolo"));
    const QByteArray rtf = rtf::write(doc);
    // The order matters. \pard resets the paragraph, so it has to come before the kept controls,
    // and \plain resets character formatting alone, so they survive it. The controls written from
    // the format itself, here \qc, come last and win over an alignment among the kept ones.
    QVERIFY2(rtf.contains("\\pard\\s2\\brdrb\\brdrs\\brdrw10\\plain\\qc"), rtf.constData());
}

void TestRtfKept::characterControlsOnRun()
{
    QTextDocument doc;
    QTextCharFormat format;
    format.setProperty(kept::CharacterRtfProperty, QByteArray("\\cs15\\lang1040"));
    QTextCursor(&doc).insertText(QStringLiteral("parola"), format);
    const QByteArray rtf = rtf::write(doc);
    // The kept controls come last before the text. The one space ends \lang1040 and is not part of
    // the word.
    QVERIFY(rtf.contains("\\cs15\\lang1040 parola"));
}

void TestRtfKept::documentPartsAndGenerator()
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("Corpo"));
    // The kept prologue mixes groups with bare controls and names the program that wrote it. That
    // one group must go, since the writer adds a \generator of its own and a file should have one;
    // the parts on either side of it have to stay unchanged.
    setRoot(doc, kept::DocumentRtfProperty,
            QByteArray("{\\info{\\title Rapporto}{\\author Anna}}{\\*\\generator Altro 1.0;}"
                       "\\paperw11906\\paperh16838\\margl1134{\\*\\themedata 0a0b}"));
    const QByteArray rtf = rtf::write(doc);
    QVERIFY(rtf.contains("{\\info{\\title Rapporto}{\\author Anna}}"));
    QVERIFY(rtf.contains("\\paperw11906\\paperh16838\\margl1134{\\*\\themedata 0a0b}"));
    QVERIFY(!rtf.contains("Altro"));
    QCOMPARE(occurrences(rtf, "\\generator"), 1);
    QVERIFY(rtf.indexOf("{\\info") < rtf.indexOf("\\pard"));
    QCOMPARE(readBack(rtf), QStringLiteral("Corpo"));
}

void TestRtfKept::keptTablesStartWrittenOnes()
{
    QTextDocument doc;
    keepTables(doc);
    QTextCharFormat format;
    // Courier New and green are in the kept tables, so this run has to reuse \f3 and \cf2. The
    // second run's font and colour are not there and get new entries at the end: kept pieces refer
    // to the existing entries by number, so those must not move.
    format.setFontFamilies({QStringLiteral("Courier New")});
    format.setForeground(QColor(0, 128, 0));
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("verde è"), format);
    format.setFontFamilies({QStringLiteral("Nuovo Font")});
    format.setForeground(QColor(1, 2, 3));
    c.insertText(QStringLiteral("nuovo"), format);
    const QByteArray rtf = rtf::write(doc);
    QVERIFY2(rtf.contains("{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
                          "{\\f3\\fmodern\\fcharset204 Courier New;}"),
             rtf.constData());
    // The new font takes a number above the highest kept one, which is 3. Both 4 and 5 are
    // accepted, so the test does not depend on whether another font is added before it.
    QVERIFY(rtf.contains("{\\f4\\fnil\\fcharset0 Nuovo Font;}") ||
            rtf.contains("{\\f5\\fnil\\fcharset0 Nuovo Font;}"));
    QVERIFY(rtf.contains("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;"
                         "\\red1\\green2\\blue3;}"));
    QVERIFY(rtf.contains("\\f3\\fs"));
    QVERIFY(rtf.contains("\\cf2 "));
    // Under kept fonts, whose charsets are theirs, text outside ASCII is \uN only.
    QVERIFY(rtf.contains("verde \\u232?"));
}

void TestRtfKept::keptHeaderNamesFontAndColour()
{
    QTextDocument doc;
    keepTables(doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Corpo"));
    QTextBlockFormat first;
    first.setProperty(kept::SectionProperty,
                      QByteArray("\\sectd{\\header\\pard\\plain{\\f3\\cf1 Intestazione}\\par}"));
    c.setBlockFormat(first);

    // Written and read again, the header still names Courier New in red.
    QTextDocument back;
    QVERIFY(rtf::readInto(back, rtf::write(doc)).ok());
    keepTables(back); // what the reader keeps of the tables
    // The other properties that were read stay in the format; just the section is set again, with
    // the same piece as before writing.
    QTextBlockFormat kept = back.begin().blockFormat();
    kept.setProperty(kept::SectionProperty, first.property(kept::SectionProperty));
    QTextCursor(&back).setBlockFormat(kept);
    // A header is handed out as RTF that can be read by itself. It therefore has to bring the kept
    // font and colour tables along, or \f3 and \cf1 would point at nothing in the new document.
    const QByteArray header = documentSetup(back).sections.front().headersFooters[0];
    QTextDocument headerDoc;
    QVERIFY(rtf::readInto(headerDoc, header).ok());
    QCOMPARE(rtftest::plainText(headerDoc), QStringLiteral("Intestazione"));
    QCOMPARE(rtftest::formatOf(headerDoc, QStringLiteral("Intestazione"),
                               [](const QTextCharFormat& f) { return f.fontFamilies(); }),
             QVariant(QStringList{QStringLiteral("Courier New")}));
    QCOMPARE(rtftest::formatOf(headerDoc, QStringLiteral("Intestazione"),
                               [](const QTextCharFormat& f) { return f.foreground().color(); }),
             QColor(255, 0, 0));
}

void TestRtfKept::keptListsKeepNumbers()
{
    QTextDocument doc;
    setRoot(doc, kept::ListTableProperty,
            QByteArray("{\\*\\listtable{\\list\\listtemplateid90{\\listlevel\\levelnfc0}"
                       "\\listid77}}"));
    setRoot(doc, kept::ListOverrideTableProperty,
            QByteArray("{\\*\\listoverridetable{\\listoverride\\listid77\\ls5}}"));
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("letta"));
    QTextListFormat read;
    read.setStyle(QTextListFormat::ListDecimal);
    // This property ties the Qt list to \ls5 in the kept tables, so the writer must use that
    // number. The second list lacks it and needs a list and an override of its own.
    read.setProperty(kept::ListOverrideProperty, 5);
    c.createList(read);
    // The plain block format takes the new paragraph out of the first list; insertBlock() without
    // a format would continue that list.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("nuova"));
    c.createList(QTextListFormat::ListDisc);
    const QByteArray rtf = rtf::write(doc);
    QVERIFY(rtf.contains("\\ls5\\ilvl0"));
    QVERIFY(rtf.contains("\\ls6\\ilvl0"));
    QCOMPARE(occurrences(rtf, "\\listtable"), 1);
    QVERIFY(rtf.contains("{\\*\\listtable{\\list\\listtemplateid90{\\listlevel\\levelnfc0}"
                         "\\listid77}"));
    // The new list's id is 91, above the kept template id 90 and not merely above the kept list id
    // 77, so it meets neither number. In the same way the new override is \ls6, after the kept
    // \ls5.
    QVERIFY(rtf.contains("\\listid91"));
    QVERIFY(rtf.contains("{\\listoverride\\listid77\\ls5}"));
    QVERIFY(rtf.contains("\\listoverride\\listid91\\listoverridecount0\\ls6}"));
}

void TestRtfKept::textBoxInsideItsShape()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Ancora"));
    QTextFrameFormat box;
    // The shape's RTF is cut in two around the frame's content. The first half leaves three groups
    // open, \shp, \shpinst and \shptxt, and the second closes those three. Neither half is
    // balanced alone, so they must be written as a pair with the frame's text between them.
    box.setProperty(kept::FrameRtfStartProperty,
                    QByteArray("{\\shp{\\*\\shpinst\\shpleft0\\shpright2000{\\shptxt "));
    box.setProperty(kept::FrameRtfEndProperty, QByteArray("}}}"));
    QTextFrame* frame = c.insertFrame(box);
    QTextCursor inside = frame->firstCursorPosition();
    inside.insertText(QStringLiteral("Nella casella"));
    const QByteArray rtf = rtf::write(doc);
    const qsizetype start = rtf.indexOf("{\\shptxt ");
    QVERIFY(start > rtf.indexOf("Ancora"));
    QVERIFY(start < rtf.indexOf("Nella casella"));
    QVERIFY(rtf.indexOf("}}}", rtf.indexOf("Nella casella")) > 0);
}

void TestRtfKept::selectionTakesKeptTables()
{
    QTextDocument doc;
    keepTables(doc);
    markedDocument(doc, markerFormat(kept::MarkerKind::Other, "{\\*\\mine{\\f3\\cf1 x}}"));
    QTextCursor c(&doc);
    // Positions 4 to 9 take in "re", the marker at 6 and "Af". The tables hang on the root frame,
    // outside the selection, but have to be copied with it because the marker's piece names \f3
    // and \cf1.
    c.setPosition(4);
    c.setPosition(9, QTextCursor::KeepAnchor);
    const QByteArray rtf = rtf::writeSelection(c);
    QVERIFY(rtf.contains("{\\f3\\fmodern\\fcharset204 Courier New;}"));
    QVERIFY(rtf.contains("{\\colortbl;\\red255\\green0\\blue0;"));
    QCOMPARE(occurrences(rtf, "{\\*\\mine{\\f3\\cf1 x}}"), 1);
}

void TestRtfKept::brokenPieces_data()
{
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<bool>("repaired");
    QTest::addColumn<bool>("hasText");
    QTest::newRow("sound") << QByteArray("{\\*\\a{\\b c}}") << QByteArray("{\\*\\a{\\b c}}")
                           << false << false;
    // Two groups are open when the piece ends, so two closing braces are added.
    QTest::newRow("unclosed") << QByteArray("{\\*\\a{\\b c") << QByteArray("{\\*\\a{\\b c}}")
                              << true << false;
    // The second closing brace has no group to close and is dropped. In a file it would end the
    // group around the piece, possibly the whole document. The control after it is kept.
    QTest::newRow("stray closing brace")
        << QByteArray("{\\*\\a}}\\s2") << QByteArray("{\\*\\a}\\s2") << true << false;
    // \bin99 announces 99 raw bytes, but three follow: "a", "b" and the brace. The count becomes
    // 3, which makes that brace data, so another one is added to close the group. With the old
    // count a reader would take the document's next bytes for data.
    QTest::newRow("bin longer than the piece")
        << QByteArray("{\\*\\blob\\bin99 ab}") << QByteArray("{\\*\\blob\\bin3 ab}}") << true
        << false;
    // The first two braces are the two bytes of data and the third closes the group. Counting
    // braces without regard to \bin would wrongly find two too many here.
    QTest::newRow("bin inside its group") << QByteArray("{\\*\\blob\\bin2 }}}")
                                          << QByteArray("{\\*\\blob\\bin2 }}}") << false << false;
    // A backslash at the very end would join with whatever is written next: before an opening
    // brace it would turn the brace into a literal character.
    QTest::newRow("backslash at the end")
        << QByteArray("{\\*\\a}\\") << QByteArray("{\\*\\a}") << true << false;
    // Text outside groups is not repaired, just reported: it would show up in the body, and what
    // to do about it is up to the caller. A bare \par counts as text too, since it would end a
    // paragraph.
    QTest::newRow("text outside groups")
        << QByteArray("{\\*\\a}visible") << QByteArray("{\\*\\a}visible") << false << true;
    QTest::newRow("paragraph end outside groups")
        << QByteArray("\\par") << QByteArray("\\par") << false << true;
}

void TestRtfKept::brokenPieces()
{
    QFETCH(QByteArray, piece);
    QFETCH(QByteArray, written);
    QFETCH(bool, repaired);
    QFETCH(bool, hasText);
    const keptrtf::Checked checked = keptrtf::check(piece);
    QCOMPARE(checked.rtf, written);
    QCOMPARE(checked.repaired, repaired);
    QCOMPARE(checked.hasText, hasText);
}

void TestRtfKept::brokenMarkerDoesNotSwallowText()
{
    QTextDocument doc;
    // With two groups left open, "After" would be read as part of the \*\broken destination and
    // vanish along with the rest of the document.
    markedDocument(doc, markerFormat(kept::MarkerKind::Other, "{\\*\\broken{\\inner"));
    WriteReport report;
    const QByteArray rtf = rtf::write(doc, report);
    // Counts repaired pieces, not added braces: two braces are added here for one piece.
    QCOMPARE(report.repaired, 1);
    QVERIFY(report.lost.empty());
    QVERIFY(rtf.contains("{\\*\\broken{\\inner}}"));
    QCOMPARE(readBack(rtf), QStringLiteral("BeforeAfter"));
}

void TestRtfKept::lostPartReported()
{
    QTextDocument doc;
    // The piece is text outside any group, so writing it would put the note's words into the body.
    // The writer leaves the whole piece out and reports where it was: a footnote marker at
    // position 6, right after "Before".
    markedDocument(doc, markerFormat(kept::MarkerKind::Footnote, "testo che si vedrebbe"));
    WriteReport report;
    const QByteArray rtf = rtf::write(doc, report);
    QCOMPARE(report.lost.size(), size_t(1));
    QCOMPARE(report.lost.front().place, WriteReport::Place::Marker);
    QCOMPARE(report.lost.front().markerKind, int(kept::MarkerKind::Footnote));
    QCOMPARE(report.lost.front().position, 6);
    QVERIFY(!rtf.contains("si vedrebbe"));
}

void TestRtfKept::renumbering()
{
    keptrtf::Renumbering r;
    // In each pair the first number is the one found in the piece and the second the one to write.
    r.fonts = {{3, 7}};
    r.colours = {{1, 4}};
    r.styles = {{2, 12}};
    r.lists = {{5, 9}};
    // \f30 begins like \f3 but is another font, and with no entry in the map it keeps its number.
    // \chcbpat1 refers to a colour under another name and has to follow the colour map as \cf1
    // does.
    QCOMPARE(keptrtf::renumber("{\\f3\\cf1 x}{\\s2\\ls5\\f30 y}\\chcbpat1 z", r),
             QByteArray("{\\f7\\cf4 x}{\\s12\\ls9\\f30 y}\\chcbpat4 z"));
}

void TestRtfKept::pasteMergesTables()
{
    QTextDocument target;
    keepTables(target);
    model::Document pasted;
    // Pasted \f0 is Courier New, which the target has as \f3, and Symbol is new to it and becomes
    // \f4. Likewise pasted colour 1 is green, the target's 2, and blue is new and becomes 3. The
    // fonts match by name although the two Courier New entries differ in their other controls.
    pasted.kept.setProperty(kept::FontTableProperty,
                            QByteArray("{\\fonttbl{\\f0\\fmodern Courier New;}"
                                       "{\\f1\\ftech\\fcharset2 Symbol;}}"));
    pasted.kept.setProperty(kept::ColorTableProperty,
                            QByteArray("{\\colortbl;\\red0\\green128\\blue0;"
                                       "\\red0\\green0\\blue255;}"));
    pasted.charFormats.push_back(
        markerFormat(kept::MarkerKind::Other, "{\\*\\mine{\\f0\\cf1 a}{\\f1\\cf2 b}}"));
    QTextBlockFormat block;
    block.setProperty(kept::ParagraphRtfProperty, QByteArray("\\brdrcf2"));
    pasted.blockFormats.push_back(block);
    auto table = std::make_unique<model::Table>();
    table->rows = table->columns = 1;
    // Rows, cells, paragraphs and markers each hold pieces of their own, and the numbers have to
    // be changed in all four places.
    table->rowRtf = {"\\trbrdrt\\brdrs\\brdrcf1"};
    table->cells.resize(1);
    table->cells[0].rtf = "\\clcbpat2";
    pasted.body.emplace_back(std::move(table));

    // Changes both sides: the pasted pieces get the target's numbers, and the target's tables gain
    // the entries they lacked. It has to come before the pasted content is inserted, while its
    // formats can still be edited in the model.
    mergeKeptTables(pasted, target);
    const auto& pastedTable = *std::get<std::unique_ptr<model::Table>>(pasted.body.back());
    QCOMPARE(pastedTable.rowRtf[0], QByteArray("\\trbrdrt\\brdrs\\brdrcf2"));
    QCOMPARE(pastedTable.cells[0].rtf, QByteArray("\\clcbpat3"));
    QCOMPARE(pasted.charFormats[0].property(kept::MarkerRtfProperty).toByteArray(),
             QByteArray("{\\*\\mine{\\f3\\cf2 a}{\\f4\\cf3 b}}"));
    QCOMPARE(pasted.blockFormats[0].property(kept::ParagraphRtfProperty).toByteArray(),
             QByteArray("\\brdrcf3"));
    const QTextFrameFormat root = target.rootFrame()->frameFormat();
    QCOMPARE(root.property(kept::FontTableProperty).toByteArray(),
             QByteArray("{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
                        "{\\f3\\fmodern\\fcharset204 Courier New;}"
                        "{\\f4\\ftech\\fcharset2 Symbol;}}"));
    QCOMPARE(root.property(kept::ColorTableProperty).toByteArray(),
             QByteArray("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;"
                        "\\red0\\green0\\blue255;}"));

    // Into a document without tables of its own, the paste brings its own unchanged.
    QTextDocument bare;
    model::Document again;
    again.kept = pasted.kept;
    // As the tables move over whole, \f1 means the same font on both sides and the piece needs no
    // new number.
    again.charFormats.push_back(markerFormat(kept::MarkerKind::Other, "{\\*\\mine{\\f1 b}}"));
    mergeKeptTables(again, bare);
    QCOMPARE(again.charFormats[0].property(kept::MarkerRtfProperty).toByteArray(),
             QByteArray("{\\*\\mine{\\f1 b}}"));
    QCOMPARE(bare.rootFrame()->frameFormat().property(kept::FontTableProperty),
             pasted.kept.property(kept::FontTableProperty));
}

void TestRtfKept::pageSetupFromKeptParts()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("A4 verticale"));
    // These controls are the document's defaults. A section starts from them and overrides what it
    // names, which is how the second section below gets its own paper size but the document's
    // margins.
    setRoot(doc, kept::DocumentRtfProperty,
            QByteArray("{\\info{\\title T}}\\paperw11906\\paperh16838\\margl1134\\margr1134"
                       "\\margt1417\\margb1134\\facingp\\ftnnrlc\\ftnrstpg\\aftnnar\\aenddoc"));
    QTextBlockFormat first;
    first.setProperty(kept::SectionProperty,
                      QByteArray("\\sectd\\titlepg\\pgnrestart\\pgnstarts3\\pgnlcrm\\headery709"
                                 "{\\header\\pard Titolo\\par}{\\footerf\\pard Prima\\par}"));
    c.setBlockFormat(first);
    QTextBlockFormat landscape;
    // \sectd puts the section back to the document's values, so nothing of the first section
    // carries over: the title page, the page number start and the header have to be gone again.
    landscape.setProperty(kept::SectionProperty,
                          QByteArray("\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\sbknone"));
    c.insertBlock(landscape);
    c.insertText(QStringLiteral("A4 orizzontale"));

    const DocumentSetup setup = documentSetup(doc);
    QVERIFY(setup.hasPageSetup);
    QVERIFY(setup.facingPages);
    QCOMPARE(setup.footnotes.format, NumberFormat::LowerRoman);
    QCOMPARE(setup.footnotes.restart, NoteRestart::EachPage);
    QCOMPARE(setup.endnotes.format, NumberFormat::Decimal);
    QVERIFY(!setup.endnotesAtSectionEnd);
    QCOMPARE(setup.sections.size(), size_t(2));
    const Section& s1 = setup.sections[0];
    QCOMPARE(s1.firstBlock, 0);
    QCOMPARE(s1.page.paperWidth, 11906);
    QCOMPARE(s1.page.paperHeight, 16838);
    QCOMPARE(s1.page.marginLeft, 1134);
    QCOMPARE(s1.page.marginTop, 1417);
    QCOMPARE(s1.page.headerDistance, 709);
    QVERIFY(s1.titlePage);
    QCOMPARE(s1.pageNumberStart, 3);
    QCOMPARE(s1.pageNumberFormat, NumberFormat::LowerRoman);
    QTextDocument header;
    QVERIFY(rtf::readInto(header, s1.headersFooters[size_t(HeaderFooterKind::Header)]).ok());
    QCOMPARE(header.toPlainText().trimmed(), QStringLiteral("Titolo"));
    QVERIFY(!s1.headersFooters[size_t(HeaderFooterKind::FooterFirst)].isEmpty());
    // The first section gives a footer for its first page and no ordinary one. The ordinary slot
    // has to stay empty instead of borrowing the other.
    QVERIFY(s1.headersFooters[size_t(HeaderFooterKind::Footer)].isEmpty());
    const Section& s2 = setup.sections[1];
    QCOMPARE(s2.firstBlock, 1);
    QVERIFY(s2.page.landscape);
    QCOMPARE(s2.page.paperWidth, 16838);
    QCOMPARE(s2.page.marginLeft, 1134); // the document's, after \sectd
    QCOMPARE(s2.breakBefore, SectionBreak::Continuous);
    QVERIFY(!s2.titlePage);
    // The start number is 0 when the section does not restart its page numbers.
    QCOMPARE(s2.pageNumberStart, 0);
    QVERIFY(s2.headersFooters[size_t(HeaderFooterKind::Header)].isEmpty());

    QTextDocument plain;
    plain.setPlainText(QStringLiteral("niente"));
    const DocumentSetup none = documentSetup(plain);
    QVERIFY(!none.hasPageSetup);
    // Even a document with no kept parts gives one section, with default geometry, so
    // sections.front() can be used there as well.
    QCOMPARE(none.sections.size(), size_t(1));
    QCOMPARE(none.sections.front().page, PageGeometry());
}

void TestRtfKept::notesAndFields()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Uno"));
    QTextCharFormat automatic = markerFormat(
        kept::MarkerKind::Footnote, "{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Prima.}");
    // The label is what the text shows for the note. The "1" given here comes from numbering, so
    // notes() must still report this note as having no mark of its own.
    automatic.setProperty(kept::MarkerLabelProperty, QStringLiteral("1"));
    insertMarker(c, automatic);
    c.insertText(QStringLiteral(" due"));
    QTextCharFormat explicitMark =
        markerFormat(kept::MarkerKind::Endnote, "{\\super *}{\\footnote\\ftnalt\\pard * Fine.}");
    explicitMark.setProperty(kept::MarkerLabelProperty, QStringLiteral("*"));
    insertMarker(c, explicitMark);
    QTextCharFormat field;
    field.setProperty(kept::FieldInstructionProperty, QStringLiteral(" PAGE "));
    c.insertText(QStringLiteral("3"), field);

    const std::vector<Note> found = notes(doc);
    QCOMPARE(found.size(), size_t(2));
    // "Uno" fills positions 0 to 2, so the first marker is at 3; " due" fills 4 to 7, so the
    // second is at 8.
    QCOMPARE(found[0].position, 3);
    QVERIFY(!found[0].endnote);
    QVERIFY(found[0].mark.isEmpty());
    QTextDocument content;
    QVERIFY(rtf::readInto(content, found[0].content).ok());
    // The automatic mark repeated inside the note is not part of its text. The space after that
    // mark is, which is why the text is trimmed here.
    QCOMPARE(content.toPlainText().trimmed(), QStringLiteral("Prima."));
    QCOMPARE(found[1].position, 8);
    QVERIFY(found[1].endnote);
    QCOMPARE(found[1].mark, QStringLiteral("*"));

    QTextCursor at(&doc);
    // characterCount() includes the final paragraph separator, so one less is the end of the text.
    // There charFormat() gives the format of the character before the cursor, the field's "3".
    at.setPosition(doc.characterCount() - 1);
    QCOMPARE(fieldInstruction(at.charFormat()), QStringLiteral(" PAGE "));
    QCOMPARE(fieldInstruction(QTextCharFormat()), QString());
}

void TestRtfKept::noteTextRead_data()
{
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<bool>("endnote");
    QTest::newRow("note after its mark")
        << QByteArray("{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Testo della nota.}")
        << false;
    // Some files put the note inside the group of its mark, not after it. The text must come out
    // the same either way, without the mark that is repeated at the note's start.
    QTest::newRow("note inside its mark's group")
        << QByteArray("{\\cs17\\super\\chftn{\\footnote\\pard{\\cs17\\super\\chftn} Testo "
                      "della nota.}}")
        << false;
    QTest::newRow("endnote inside its mark's group")
        << QByteArray("{\\super\\chftn{\\*\\footnote\\ftnalt\\pard{\\super\\chftn} Testo della "
                      "nota.}}")
        << true;
}

void TestRtfKept::noteTextRead()
{
    QFETCH(QByteArray, reference);
    QFETCH(bool, endnote);
    QTextDocument doc;
    QVERIFY(rtf::readInto(doc, "{\\rtf1\\ansi Prima" + reference + " dopo.\\par}").ok());
    const std::vector<Note> found = notes(doc);
    QCOMPARE(found.size(), size_t(1));
    // \ftnalt alone makes the note an endnote; the starred \footnote of the last row makes no
    // difference to that.
    QCOMPARE(found[0].endnote, endnote);
    QVERIFY(found[0].mark.isEmpty());
    QTextDocument content;
    QVERIFY(rtf::readInto(content, found[0].content).ok());
    QCOMPARE(content.toPlainText().trimmed(), QStringLiteral("Testo della nota."));
}

void TestRtfKept::notPrinted_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hidden");
    using K = kept::MarkerKind;
    QTest::newRow("hidden text") << int(K::Hidden) << true;
    QTest::newRow("comment") << int(K::Annotation) << true;
    QTest::newRow("start of a comment's range") << int(K::AnnotationStart) << true;
    QTest::newRow("end of a comment's range") << int(K::AnnotationEnd) << true;
    // Notes and objects are shown in the printed text, by a mark or a placeholder, so they do not
    // count as hidden; comments and the two ends of a comment's range do.
    QTest::newRow("footnote") << int(K::Footnote) << false;
    QTest::newRow("endnote") << int(K::Endnote) << false;
    QTest::newRow("object") << int(K::Object) << false;
}

void TestRtfKept::notPrinted()
{
    QFETCH(int, kind);
    QFETCH(bool, hidden);
    // Every row gets the same \v piece, so the answer has to come from the marker's kind and not
    // from its RTF.
    QCOMPARE(isHidden(markerFormat(kept::MarkerKind(kind), "{\\v x}")), hidden);
    QTextCharFormat text;
    text.setProperty(kept::MarkerKindProperty, kind);
    QVERIFY(!isHidden(text)); // only a marker is one
}

void TestRtfKept::plainTextOfPiece()
{
    QCOMPARE(keptrtf::plainText("\\pard\\plain{\\super\\chftn} Nota {\\b con}\\par "
                                "{\\*\\atnid x}seconda \\u8364? riga",
                                1252),
             QStringLiteral("Nota con\nseconda € riga"));
}

void TestRtfKept::hostileThroughSave_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("kept group never closed") << QByteArray("{\\rtf1 a{\\*\\mine{\\b b");
    QTest::newRow("note never closed") << QByteArray("{\\rtf1 a{\\footnote b\\par c");
    // The count promises two billion bytes where a handful follow, so it must not be taken at its
    // word when memory is set aside or data is skipped.
    QTest::newRow("huge \\bin in a kept group")
        << QByteArray("{\\rtf1 a{\\*\\blob\\bin2000000000 xyz}b}");
    QTest::newRow("stray braces after a kept group") << QByteArray("{\\rtf1 a{\\*\\mine x}}}}b}");
    // Makes 40,000 markers, two for each repetition, so work that grows with the square of their
    // number would be felt here.
    QTest::newRow("20,000 bookmarks")
        << "{\\rtf1 " + QByteArray("w{\\*\\bkmkstart b}{\\*\\bkmkend b}").repeated(20000) + "}";
    // A reader or checker that called itself once per group could run out of stack at this depth.
    QTest::newRow("100,000 nested kept groups")
        << "{\\rtf1 a{\\*\\deep" + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}b}";
    // As no note is closed, each one lies inside the note before it: this is 10,000 levels of
    // nesting, not just 10,000 notes.
    QTest::newRow("10,000 notes never closed")
        << "{\\rtf1 a" + QByteArray("{\\footnote n").repeated(10000);
    QTest::newRow("font table never closed")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Tim");
    // A destination word normally comes first in its group. Here text or a whole group stands
    // ahead of it, so the reader has already dealt with part of the group when it learns that the
    // rest is a destination.
    QTest::newRow("destination after text in its group")
        << QByteArray("{\\rtf1 a{o\\annotation x}b{p\\*\\mine y}c}");
    QTest::newRow("destination after a group in its group")
        << QByteArray("{\\rtf1 a{{\\*\\mine x}\\do y}b{{\\i c}\\footnote z}d}");
}

void TestRtfKept::hostileThroughSave()
{
    QFETCH(QByteArray, rtf);
    QTextDocument doc;
    QVERIFY(rtf::readInto(doc, rtf).ok());
    // Damaged input has no correct text to compare with, so the first reading sets the text that
    // the second must match.
    const QString text = rtftest::plainText(doc);
    const QByteArray written = rtf::write(doc);
    // What is written is sound as a whole, and reads back as the same text.
    const keptrtf::Checked whole = keptrtf::check(written);
    QVERIFY(!whole.repaired);
    QCOMPARE(readBack(written), text);
}

namespace {

// Fonts and colours that only the kept parts use: Courier New (\f2) and red (\cf1).
QByteArray fixture(const QByteArray& prologue, const QByteArray& body)
{
    // The prologue lands after the tables and before the first \pard, where document and section
    // controls belong. The body follows \pard\plain and is ended by the final \par, so a row that
    // needs another paragraph has to bring the break itself.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
           "{\\f1\\fswiss Arial;}{\\f2\\fmodern Courier New;}}"
           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
           "{\\stylesheet{\\s0 Normal;}{\\s1\\qc\\b Titolo;}}\n" +
           prologue + "\n\\pard\\plain " + body + "\\par}";
}

} // namespace

void TestRtfKept::keptPartRoundTrip_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("part"); // what must be written once, between the words
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The two words are the ones the part has to stand between. An empty "before" turns that check
    // off, for parts that belong ahead of all the text; "Prima" is then the word that must follow.
    const auto row = [](const char* name, const QByteArray& prologue, const QByteArray& body,
                        const QByteArray& part, const char* before = "Prima",
                        const char* after = "dopo") {
        QTest::newRow(name) << fixture(prologue, body) << part << QString::fromLatin1(before)
                            << QString::fromLatin1(after);
    };
    row("document properties", "{\\info{\\title Rapporto}{\\author Anna}}", "Prima dopo",
        "{\\info{\\title Rapporto}{\\author Anna}}", "", "Prima");
    row("page setup", "\\paperw11906\\paperh16838\\margl1134\\margr1134", "Prima dopo",
        "\\paperw11906\\paperh16838\\margl1134\\margr1134", "", "Prima");
    row("header naming a font and colour of its own",
        "\\sectd{\\header\\pard\\plain{\\f2\\cf1 Intestazione}\\par}", "Prima dopo",
        "{\\header\\pard\\plain{\\f2\\cf1 Intestazione}\\par}", "", "Prima");
    row("section after section", "", "Prima\\sect\\sectd\\lndscpsxn\\pgwsxn16838 dopo",
        "\\sectd\\lndscpsxn\\pgwsxn16838");
    row("footnote", "",
        "Prima{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} {\\f2\\cf1 Nota.}}dopo",
        "{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} {\\f2\\cf1 Nota.}}");
    row("footnote with its own mark", "", "Prima{\\super *}{\\footnote\\pard * Nota.}dopo",
        "{\\super *}{\\footnote\\pard * Nota.}");
    row("footnote inside its mark's group", "", "Prima{\\super\\chftn{\\footnote\\pard Nota.}}dopo",
        "{\\super\\chftn{\\footnote\\pard Nota.}}");
    row("footnote inside its own mark's group", "",
        "Prima{\\cs10\\super *{\\footnote\\pard{\\super *} Nota.}}dopo",
        "{\\cs10\\super *{\\footnote\\pard{\\super *} Nota.}}");
    row("endnote", "", "Prima{\\super\\chftn}{\\footnote\\ftnalt\\pard Fine.}dopo",
        "{\\super\\chftn}{\\footnote\\ftnalt\\pard Fine.}");
    row("comment", "",
        "Prima{\\*\\atnid AB}{\\*\\atnauthor Anna}\\chatn{\\*\\annotation\\pard Da rivedere.}dopo",
        "{\\*\\atnid AB}{\\*\\atnauthor Anna}\\chatn{\\*\\annotation\\pard Da rivedere.}");
    row("comment's range", "", "Prima{\\*\\atrfstart 1}dopo", "{\\*\\atrfstart 1}");
    row("bookmark", "", "Prima{\\*\\bkmkstart capitolo}dopo", "{\\*\\bkmkstart capitolo}");
    // The part stops right after \fldrslt, because the result is ordinary text in the document and
    // is written anew with the run's own controls.
    row("date field", "",
        "Prima {\\field{\\*\\fldinst DATE \\\\@ \"dd/MM/yyyy\"}{\\fldrslt 22/12/2026}} dopo",
        "{\\*\\fldinst DATE \\\\@ \"dd/MM/yyyy\"}{\\fldrslt ");
    row("form field", "",
        "Prima {\\field{\\*\\fldinst FORMTEXT {\\*\\formfield{\\fftype0\\ffname Nome}}}"
        "{\\fldrslt Mario}} dopo",
        "{\\*\\fldinst FORMTEXT {\\*\\formfield{\\fftype0\\ffname Nome}}}");
    // With no result there are no characters that could carry the field's properties, so the whole
    // group has to be kept as one piece.
    row("field that shows nothing", "", "Prima{\\field{\\*\\fldinst SET x 1}}dopo",
        "{\\field{\\*\\fldinst SET x 1}}");
    // Just the end of the group is compared, which leaves the writer free to put other controls
    // before \v.
    row("hidden text", "", "Prima{\\v nascosto}dopo", "\\v nascosto}");
    row("unknown destination", "", "Prima{\\*\\mydest {\\f2\\cf1 x}}dopo",
        "{\\*\\mydest {\\f2\\cf1 x}}");
    row("unknown document destination", "{\\*\\themedata 0a0b0c}", "Prima dopo",
        "{\\*\\themedata 0a0b0c}", "", "Prima");
    row("shape", "", "Prima{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn fillColor}{\\sv 255}}}}dopo",
        "{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn fillColor}{\\sv 255}}}}");
    row("OLE object", "",
        "Prima{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}"
        "{\\result{\\pict\\wmetafile8\\picw100\\pich100 0100}}}dopo",
        "{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}"
        "{\\result{\\pict\\wmetafile8\\picw100\\pich100 0100}}}");
    row("picture that cannot be shown", "", "Prima{\\pict\\wmetafile8\\picwgoal300 0100}dopo",
        "{\\pict\\wmetafile8\\picwgoal300 0100}");
    // The picture and its fallback are two groups side by side. They have to come back together
    // and in this order, since the second is meant for readers that do not know the first.
    row("picture that cannot be shown, with its fallback", "",
        "Prima{\\*\\shppict{\\pict\\emfblip 0100}}{\\nonshppict{\\pict\\wmetafile8 0200}}dopo",
        "{\\*\\shppict{\\pict\\emfblip 0100}}{\\nonshppict{\\pict\\wmetafile8 0200}}");
    // The data gives no usable picture, so the group is kept as it was read instead of being
    // dropped with the image.
    row("picture data that does not decode", "", "Prima{\\pict\\pngblip 89504e47}dopo",
        "{\\pict\\pngblip 89504e47}");
    row("list table without overrides",
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0}\\listid7}}", "Prima dopo",
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0}\\listid7}}", "", "Prima");
    row("kept group before a destination in its group", "", "{{\\*\\mine x}\\do y}Prima dopo",
        "{\\*\\mine x}", "", "Prima");
    row("paragraph border", "", "\\brdrb\\brdrs\\brdrw10\\brdrcf1 Prima dopo",
        "\\brdrb\\brdrs\\brdrw10\\brdrcf1", "", "Prima");
    // The expected part is not the input's order: \s1 is kept and goes before \plain, while \qc is
    // written from the paragraph's alignment and goes after it, as in
    // paragraphControlsBeforeOwn().
    row("paragraph style", "", "\\s1\\qc\\b Prima dopo", "\\pard\\s1\\plain\\qc", "", "Prima");
    row("character controls", "", "Prima {\\lang1040\\expnd2 parola} dopo", "\\lang1040\\expnd2");
    row("character style", "", "Prima {\\cs10\\b parola} dopo", "\\cs10");
}

void TestRtfKept::keptPartRoundTrip()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, part);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QTextDocument first;
    QVERIFY(rtf::readInto(first, rtf).ok());
    const QString text = rtftest::plainText(first);
    WriteReport report;
    const QByteArray written = rtf::write(first, report);
    QVERIFY(report.lost.empty());
    QCOMPARE(report.repaired, 0);
    // Once, not at least once: a part that was both kept and written from the document's own
    // formatting would appear twice.
    QVERIFY2(occurrences(written, part) == 1, written.constData());
    const qsizetype at = written.indexOf(part);
    // Searches backwards from the part, so the word has to start no later than the part does.
    if (!before.isEmpty())
        QVERIFY(written.lastIndexOf(before.toLatin1(), at) >= 0);
    QVERIFY(written.indexOf(after.toLatin1(), at) > at);
    // The tables the part names are written as read: \f2 is Courier New, \cf1 red.
    QVERIFY(written.contains("{\\f2\\fmodern Courier New;}"));
    QVERIFY(written.contains("{\\colortbl;\\red255\\green0\\blue0;"));
    QVERIFY(written.contains("{\\stylesheet{\\s0 Normal;}{\\s1\\qc\\b Titolo;}}"));

    QTextDocument second;
    QVERIFY(rtf::readInto(second, written).ok());
    QCOMPARE(rtftest::plainText(second), text);
    // Writing the second document must give the same bytes, so saving a file again and again
    // neither changes it nor piles up copies of the kept parts.
    QCOMPARE(rtf::write(second), written);
}

void TestRtfKept::notesNumberedAndShown()
{
    QTextDocument doc;
    // \ftnstart3 with \ftnnruc makes the first automatic note III. The third and fourth notes
    // bring marks of their own and take no number, so the fifth is V; had they been counted it
    // would be VII.
    QVERIFY(rtf::readInto(doc, fixture("\\ftnstart3\\ftnnruc",
                                       "Uno{\\super\\chftn}{\\footnote\\pard Prima nota.}"
                                       " due{\\super\\chftn}{\\footnote\\pard Seconda.}"
                                       " tre{\\super \\'86}{\\footnote\\pard Propria.}"
                                       " quattro{\\super *{\\footnote\\pard Sua.}}"
                                       " cinque{\\super\\chftn}{\\footnote\\pard Ultima.}"))
                .ok());
    const std::vector<QTextCharFormat> markers = rtftest::markersOf(doc);
    QCOMPARE(markers.size(), size_t(5));
    QCOMPARE(markers[0].stringProperty(kept::MarkerLabelProperty), QStringLiteral("III"));
    QCOMPARE(markers[1].stringProperty(kept::MarkerLabelProperty), QStringLiteral("IV"));
    // \'86 is the dagger in code page 1252, which fixture() declares.
    QCOMPARE(markers[2].stringProperty(kept::MarkerLabelProperty), QStringLiteral("\u2020"));
    // A mark in the group that holds its note is the note's own too, and takes no number.
    QCOMPARE(markers[3].stringProperty(kept::MarkerLabelProperty), QStringLiteral("*"));
    QCOMPARE(markers[4].stringProperty(kept::MarkerLabelProperty), QStringLiteral("V"));
    // The tool tip is the note's text, so the reader of the document can see it without opening
    // the note.
    QCOMPARE(markers[0].stringProperty(kept::MarkerToolTipProperty), QStringLiteral("Prima nota."));
    QCOMPARE(rtftest::plainText(doc), QStringLiteral("Uno due tre quattro cinque"));
    const std::vector<Note> found = notes(doc);
    QCOMPARE(found.size(), size_t(5));
    QVERIFY(found[0].mark.isEmpty());
    QCOMPARE(found[2].mark, QStringLiteral("\u2020"));
    QCOMPARE(found[3].mark, QStringLiteral("*"));
    QVERIFY(found[4].mark.isEmpty());
}

void TestRtfKept::objectsShownAsOnePlaceholder_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("label");
    QTest::newRow("OLE object, by its class")
        << QByteArray("{\\object\\objemb{\\*\\objclass Equation.3}{\\*\\objdata 01}"
                      "{\\result{\\pict\\wmetafile8 0100}}}")
        << QStringLiteral("Equation.3") << QString();
    // A result made of text becomes the label as plain text, while a result that is a picture
    // leaves the label empty. The tool tip is the object's class in both cases.
    QTest::newRow("linked object showing text")
        << QByteArray("{\\object\\objautlink{\\*\\objclass Word.Document.8}"
                      "{\\result\\pard\\plain Testo {\\b collegato}\\par}}")
        << QStringLiteral("Word.Document.8") << QStringLiteral("Testo collegato");
    QTest::newRow("picture and its fallback")
        << QByteArray("{\\*\\shppict{\\pict\\emfblip 0100}}{\\nonshppict{\\pict\\wmetafile8 02}}")
        << QString() << QString();
    QTest::newRow("fallback alone")
        << QByteArray("{\\nonshppict{\\pict\\wmetafile8 02}}") << QString() << QString();
}

void TestRtfKept::objectsShownAsOnePlaceholder()
{
    // What the document cannot draw is one placeholder in the text, its fallback no second one.
    QFETCH(QByteArray, body);
    QFETCH(QString, toolTip);
    QFETCH(QString, label);
    QTextDocument doc;
    QVERIFY(rtf::readInto(doc, fixture("", "Prima" + body + "dopo")).ok());
    // Leaves the placeholder out, so the two words meet. Anything between them would be fallback
    // or result text that leaked into the paragraph.
    QCOMPARE(rtftest::plainText(doc), QStringLiteral("Primadopo"));
    const std::vector<QTextCharFormat> objects = rtftest::markersOf(doc, kept::MarkerKind::Object);
    QCOMPARE(objects.size(), size_t(1));
    QCOMPARE(objects[0].stringProperty(kept::MarkerToolTipProperty), toolTip);
    QCOMPARE(objects[0].stringProperty(kept::MarkerLabelProperty), label);
}

void TestRtfKept::readSetupSurvivesRoundTrip()
{
    const QByteArray rtf =
        fixture("{\\info{\\title T}}\\paperw11906\\paperh16838\\margl1134\\facingp",
                "\\sectd\\titlepg{\\headerf\\pard{\\f2\\cf1 Prima pagina}\\par}"
                "{\\footer\\pard Piede\\par}Verticale\\sect\\sectd\\lndscpsxn\\pgwsxn16838"
                "\\pghsxn11906\\sbknone Orizzontale");
    QTextDocument doc;
    QVERIFY(rtf::readInto(doc, rtf).ok());
    QTextDocument back;
    QVERIFY(rtf::readInto(back, rtf::write(doc)).ok());
    // The first reading and the reading of the written file have to meet the same expectations, so
    // the writer may lose nothing that documentSetup() works from.
    for (const QTextDocument* d : {&doc, &back}) {
        const DocumentSetup setup = documentSetup(*d);
        QVERIFY(setup.hasPageSetup);
        QVERIFY(setup.facingPages);
        QCOMPARE(setup.sections.size(), size_t(2));
        QCOMPARE(setup.sections[0].page.paperWidth, 11906);
        QVERIFY(setup.sections[0].titlePage);
        QVERIFY(setup.sections[1].page.landscape);
        QCOMPARE(setup.sections[1].firstBlock, 1);
        QCOMPARE(setup.sections[1].breakBefore, SectionBreak::Continuous);
        QTextDocument header;
        QVERIFY(rtf::readInto(
                    header, setup.sections[0].headersFooters[size_t(HeaderFooterKind::HeaderFirst)])
                    .ok());
        QCOMPARE(rtftest::plainText(header), QStringLiteral("Prima pagina"));
        // Just the header uses \f2 and \cf1. Finding Courier New and red here shows that the
        // tables came along although no text in the body needs them.
        QCOMPARE(rtftest::formatOf(header, QStringLiteral("Prima pagina"),
                                   [](const QTextCharFormat& f) { return f.fontFamilies(); }),
                 QVariant(QStringList{QStringLiteral("Courier New")}));
        QCOMPARE(rtftest::formatOf(header, QStringLiteral("Prima pagina"),
                                   [](const QTextCharFormat& f) { return f.foreground().color(); }),
                 QColor(255, 0, 0));
    }
    QCOMPARE(rtftest::plainText(back), QStringLiteral("Verticale\nOrizzontale"));
}

void TestRtfKept::copiedNoteAndCommentPastedOnce()
{
    QTextDocument source;
    QVERIFY(
        rtf::readInto(source, fixture("", "Uno {\\super\\chftn}{\\footnote\\pard {\\f2 Nota.}} due "
                                          "{\\*\\atnid AB}{\\*\\atnauthor Anna}\\chatn"
                                          "{\\*\\annotation\\pard Commento.} tre"))
            .ok());
    QTextCursor range(&source);
    range.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    const QByteArray copied = rtf::writeSelection(range);

    // Into a document whose tables differ: its own Courier New is \f1 there.
    QTextDocument target;
    QVERIFY(rtf::readInto(target, "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fmodern Courier New;}}"
                                  "{\\colortbl;\\red0\\green0\\blue255;}\\pard Inizio\\par}")
                .ok());
    QTextCursor at(&target);
    at.movePosition(QTextCursor::End);
    QVERIFY(rtf::insertAt(at, copied).ok());
    const QByteArray saved = rtf::write(target);
    // The note and the comment each belong to one marker, so copying and pasting must carry them
    // across a single time.
    QCOMPARE(occurrences(saved, "\\footnote"), 1);
    QCOMPARE(occurrences(saved, "\\annotation"), 1);
    // In the source the note's font is \f2. The target lists Courier New as \f1, so the note's RTF
    // has to be renumbered on the way in, or it would name a font the target does not have.
    QVERIFY2(saved.contains("{\\f1 Nota.}"), saved.constData());
    // The double spaces are right: the note and the comment each stood between two spaces, and
    // plainText() leaves their markers out.
    QCOMPARE(rtftest::plainText(target), QStringLiteral("InizioUno  due  tre"));
}

void TestRtfKept::textBoxShownAndWrittenBack_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("textGroup");   // the group that holds the box's text
    QTest::addColumn<QByteArray>("shapeBefore"); // a property of the shape before its text
    QTest::addColumn<QByteArray>("shapeAfter");  // what closes the shape after its text
    QTest::newRow("shape") << QByteArray("Prima{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}"
                                         "{\\sv 202}}{\\shptxt \\pard {\\f2\\cf1 Nella casella}"
                                         "\\par}}}dopo")
                           << QByteArray("{\\shptxt ")
                           << QByteArray("{\\sp{\\sn shapeType}{\\sv 202}}") << QByteArray("}}}");
    // Here part of the object's controls, its position and size, come after the text. They have to
    // be kept with the closing half, whereas the shape above needs closing braces alone there.
    QTest::newRow("drawing object")
        << QByteArray(
               "Prima{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext \\pard {\\f2\\cf1 Nella casella}"
               "\\par}\\dpx0\\dpxsize2880\\dpysize1440}dopo")
        << QByteArray("{\\dptxbxtext ") << QByteArray("\\dobxcolumn\\dptxbx")
        << QByteArray("}\\dpx0\\dpxsize2880\\dpysize1440}");
}

void TestRtfKept::textBoxShownAndWrittenBack()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, textGroup);
    QFETCH(QByteArray, shapeBefore);
    QFETCH(QByteArray, shapeAfter);
    const QByteArray rtf = fixture("", body);
    QTextDocument doc;
    QVERIFY(rtf::readInto(doc, rtf).ok());
    // Shown after the paragraph it is anchored in, in a frame of its own (which Qt follows
    // with an empty paragraph), in its font.
    QCOMPARE(rtftest::plainText(doc), QStringLiteral("Primadopo\nNella casella\n"));
    QCOMPARE(doc.rootFrame()->childFrames().size(), 1);
    QCOMPARE(rtftest::formatOf(doc, QStringLiteral("Nella casella"),
                               [](const QTextCharFormat& f) { return f.foreground().color(); }),
             QColor(255, 0, 0));
    const QByteArray written = rtf::write(doc);
    const qsizetype text = written.indexOf("Nella casella");
    // The last such group before the text is the one around it, and it must open after "dopo": the
    // box is written where it is shown, behind the paragraph it was anchored in.
    QVERIFY(written.lastIndexOf(textGroup, text) > written.indexOf("dopo"));
    QVERIFY(written.indexOf(shapeBefore) < text);
    QVERIFY(written.indexOf(shapeAfter, text) > text);
    QTextDocument back;
    QVERIFY(rtf::readInto(back, written).ok());
    QCOMPARE(rtftest::plainText(back), rtftest::plainText(doc));
    QCOMPARE(rtf::write(back), written);
}

void TestRtfKept::rangesAcrossTableCells()
{
    // A bookmark from before a table to after its last cell, a comment from a cell to the
    // paragraph after the table: each end stays where it stood, the one after the last cell
    // at that cell's end, and the table keeps its two cells.
    const QByteArray rtf =
        fixture("", "{\\*\\bkmkstart x}\\trowd\\cellx1000\\cellx2000 a\\cell b"
                    "{\\*\\atrfstart 1}\\cell{\\*\\bkmkend x}\\row dopo{\\*\\atrfend 1}");
    QTextDocument doc;
    QVERIFY(rtf::readInto(doc, rtf).ok());
    const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    QCOMPARE(frames.size(), 1);
    auto* table = qobject_cast<QTextTable*>(frames.front());
    QVERIFY(table);
    QCOMPARE(table->columns(), 2);
    // The empty first line is the paragraph that a Qt document has ahead of a table at its start;
    // the bookmark's start has its place there.
    QCOMPARE(rtftest::plainText(doc), QStringLiteral("\na\nb\ndopo"));
    const QByteArray written = rtf::write(doc);
    for (const QByteArray& part :
         {QByteArray("{\\*\\bkmkstart x}"), QByteArray("{\\*\\bkmkend x}"),
          QByteArray("{\\*\\atrfstart 1}"), QByteArray("{\\*\\atrfend 1}")})
        QCOMPARE(occurrences(written, part), 1);
    // The bookmark ended after the last \cell, where the row has no paragraph left to hold a
    // marker. It moves to the end of the last cell, so it has to be written before \row.
    QVERIFY(written.indexOf("{\\*\\bkmkend x}") < written.indexOf("\\row"));
    QVERIFY(written.indexOf("{\\*\\atrfend 1}") > written.indexOf("dopo"));
    QTextDocument back;
    QVERIFY(rtf::readInto(back, written).ok());
    QCOMPARE(rtf::write(back), written);
}

void TestRtfKept::sectionAfterTableOrTextBox_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("after a table")
        << QByteArray("\\trowd\\cellx2000 cella\\cell\\row\\sect\\sectd\\lndscpsxn dopo")
        << QStringLiteral("\ncella\ndopo");
    QTest::newRow("after a text box")
        << QByteArray(
               "{\\shp{\\*\\shpinst{\\shptxt \\pard casella\\par}}}\\sect\\sectd\\lndscpsxn dopo")
        << QStringLiteral("\ncasella\ndopo");
}

void TestRtfKept::sectionAfterTableOrTextBox()
{
    // A section that starts right after a table or text box ends no paragraph of its own.
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QTextDocument doc;
    QVERIFY(rtf::readInto(doc, fixture("", body)).ok());
    // Two line ends in a row before "dopo" would mean that \sect had left an empty paragraph
    // behind the table or box. The empty first line is the paragraph ahead of either.
    QCOMPARE(rtftest::plainText(doc), text);
    const QByteArray written = rtf::write(doc);
    QCOMPARE(occurrences(written, "\\sectd\\lndscpsxn"), 1);
    QCOMPARE(readBack(written), text);
}

void TestRtfKept::sectionWithoutTextAfterIt_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<QString>("partText");
    QTest::newRow("a document that is only a header")
        << QByteArray("{\\rtf1\\ansi\\sectd{\\header\\qc\\b Intestazione\\par}\n}")
        << QByteArray("{\\header\\qc\\b Intestazione\\par}") << QStringLiteral("Intestazione");
    QTest::newRow("a last section with no text")
        << QByteArray("{\\rtf1\\ansi Prima\\par\\sect\\sectd\\lndscpsxn{\\footer Piede\\par}}")
        << QByteArray("\\sectd\\lndscpsxn{\\footer Piede\\par}") << QStringLiteral("Piede");
}

void TestRtfKept::sectionWithoutTextAfterIt()
{
    // The section still belongs to the document: its header or footer is printed and saved.
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, part);
    QFETCH(QString, partText);
    QTextDocument doc;
    QVERIFY(rtf::readInto(doc, rtf).ok());
    // The last section is the one with no text of its own: the sole section in the first row, the
    // one after "Prima" in the second.
    const rtf::Section last = rtf::documentSetup(doc).sections.back();
    // Looks through all the slots, because one row fills a header and the other a footer. What a
    // slot holds is read as a document of its own, so the words must be there as text and not just
    // as bytes.
    const auto shown = [&](const rtf::Section& s) {
        for (const QByteArray& hf : s.headersFooters) {
            if (!hf.isEmpty() && readBack(hf).contains(partText))
                return true;
        }
        return false;
    };
    QVERIFY(shown(last));
    const QByteArray written = rtf::write(doc);
    QVERIFY2(occurrences(written, part) == 1, written.constData());
    QTextDocument again;
    QVERIFY(rtf::readInto(again, written).ok());
    QVERIFY(shown(rtf::documentSetup(again).sections.back()));
    QCOMPARE(rtftest::plainText(again), rtftest::plainText(doc));
    QCOMPARE(rtf::write(again), written);
}

void TestRtfKept::tableControlsKept_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArrayList>("written"); // each once, in this order
    QTest::addColumn<QByteArray>("notWritten");
    // The spaces after some of the controls are delimiters, so they are gone from the expected
    // text. \trgaph108 is what a table without kept controls is written with, as the last row
    // shows; here the kept \trgaph70 has to replace it, not join it.
    QTest::newRow("row and cell borders, shading and padding")
        << QByteArray("\\trowd\\trgaph70\\trleft-108\\trbrdrt\\brdrs\\brdrw10 \\trpaddl108"
                      "\\clbrdrt\\brdrs\\brdrw10\\brdrcf1 \\clvertalc\\clcbpat2\\cellx2000"
                      "\\clbrdrb\\brdrdb\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\\pard dopo")
        << QByteArrayList{"\\trowd\\trgaph70\\trleft-108\\trbrdrt\\brdrs\\brdrw10\\trpaddl108"
                          "\\clbrdrt\\brdrs\\brdrw10\\brdrcf1\\clvertalc\\clcbpat2\\cellx2000"
                          "\\clbrdrb\\brdrdb\\cellx4000",
                          "dopo"}
        << QByteArray("\\trgaph108");
    // The input defines the row twice, before its cells and again before \row. Both describe one
    // row, so a single definition may be written, with the kept \trleft-108 in place of the usual
    // \trleft0.
    QTest::newRow("definition repeated at the row's end")
        << QByteArray("\\trowd\\trgaph108\\trleft-108\\trbrdrb\\brdrs\\cellx2000\\pard\\intbl a"
                      "\\cell\\pard\\intbl{\\trowd\\trgaph108\\trleft-108\\trbrdrb\\brdrs"
                      "\\cellx2000\\row}\\pard dopo")
        << QByteArrayList{"\\trowd\\trgaph108\\trleft-108\\trbrdrb\\brdrs\\cellx2000", "dopo"}
        << QByteArray("\\trleft0");
    // \clbrdrb belongs to the cell and \brdrb, after \intbl, to the paragraph. The text that must
    // not appear is what would come out if the paragraph's border were gathered into the cell's
    // controls.
    QTest::newRow("a paragraph's border in a cell stays the paragraph's")
        << QByteArray("\\trowd\\clbrdrb\\brdrs\\cellx2000\\intbl\\brdrb\\brdrdb a\\cell\\row"
                      "\\pard dopo")
        << QByteArrayList{"\\clbrdrb\\brdrs\\cellx2000", "\\brdrb\\brdrdb", "dopo"}
        << QByteArray("\\clbrdrb\\brdrs\\brdrb");
    QTest::newRow("a table that keeps nothing is written as ever")
        << QByteArray("\\trowd\\trgaph108\\trleft0\\cellx2000\\pard\\intbl a\\cell\\row\\pard dopo")
        << QByteArrayList{"\\trowd\\trgaph108\\trleft0\\cellx2000", "dopo"} << QByteArray("\\brdr");
}

void TestRtfKept::tableControlsKept()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArrayList, written);
    QFETCH(QByteArray, notWritten);
    QTextDocument doc;
    QVERIFY(rtf::readInto(doc, fixture("", body)).ok());
    const QByteArray out = rtf::write(doc);
    qsizetype at = 0;
    for (const QByteArray& part : written) {
        QVERIFY2(occurrences(out, part) == 1, out.constData());
        // Holds the start of the part before, so the parts have to begin in the order of the list.
        QVERIFY2(out.indexOf(part) >= at, part.constData());
        at = out.indexOf(part);
    }
    QVERIFY2(!out.contains(notWritten), out.constData());
    QTextDocument again;
    QVERIFY(rtf::readInto(again, out).ok());
    QCOMPARE(rtftest::plainText(again), rtftest::plainText(doc));
    // The kept table controls must be stable too: a definition that grew or changed its order with
    // each save would differ here.
    QCOMPARE(rtf::write(again), out);
}

QTEST_MAIN(TestRtfKept)
#include "tst_rtfkept.moc"
