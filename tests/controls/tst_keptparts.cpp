/*
 * Checks how the rich text editor draws, edits and saves markers and fields that are stored as
 * character properties. Tests build a document with the fixture's helpers in a box that is really
 * on screen, then either measure pixels around a character or send keys and compare text and
 * caret. Positions are plain document offsets, with a marker counting as one character, and many
 * expectations rest on the fixed sentence that writeField produces. Layout is computed lazily, so
 * the measuring helpers force it to finish before they read anything.
 */
#include "KeptFixture.h"
#include "controls/RichTextBox.h"
#include "rtf/Rtf.h"
#include "support/TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <QtTest>

#include <memory>

using namespace keptfixture;

// Lets the enum travel through the data tables, which store their columns as QVariant.
Q_DECLARE_METATYPE(MarkerKind)

namespace {
// A fixed size keeps line breaks the same from box to box, which the picture comparisons need. The
// wait ensures that the widget is on screen before it is grabbed or sent events; a failure aborts
// the whole run, as no test could go on.
std::unique_ptr<RichTextBox> shownBox(int width = 360)
{
    auto box = std::make_unique<RichTextBox>();
    box->resize(width, 240);
    // No caret in the pictures compared.
    box->setCursorWidth(0);
    box->show();
    if (!QTest::qWaitForWindowExposed(box.get()))
        qFatal("editor not exposed");
    return box;
}

// The box may correct what it is given: positions inside a field are moved to an edge, so a caller
// cannot count on getting exactly the range it asked for.
void select(RichTextBox& box, int anchor, int position)
{
    QTextCursor c = box.textCursor();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    box.setTextCursor(c);
}

QImage picture(RichTextBox& box)
{
    // Called for its side effect: asking for the size finishes the layout, so that the grab does
    // not catch a half laid out document.
    box.document()->documentLayout()->documentSize();
    // One common pixel format, without alpha, lets two pictures be compared with ==.
    return box.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct CharacterBox
{
    QRectF rect;    // in the viewport
    qreal baseline; // likewise
    qreal ascent;
};

// Measures a character as the distance between the caret's x before and after it, so an invisible
// marker comes out with no width. The line's coordinates are relative to its paragraph; adding the
// paragraph's corner and subtracting the scroll values turns them into viewport coordinates. The
// height is that of the whole line, not of the glyph.
CharacterBox characterBox(RichTextBox& box, int pos)
{
    QTextDocument& doc = *box.document();
    doc.documentLayout()->documentSize();
    const QTextBlock block = doc.findBlock(pos);
    const int inBlock = pos - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    const QPointF origin =
        doc.documentLayout()->blockBoundingRect(block).topLeft() -
        QPointF(box.horizontalScrollBar()->value(), box.verticalScrollBar()->value());
    const qreal x1 = line.cursorToX(inBlock);
    const qreal x2 = line.cursorToX(inBlock + 1);
    return {QRectF(origin.x() + x1, origin.y() + line.y(), x2 - x1, line.height()),
            origin.y() + line.y() + line.ascent(), line.ascent()};
}

// The rows, from the top, of the pixels inside the rectangle that are not the page's colour.
QList<int> inkedRows(const QImage& image, const QRect& r, QColor page)
{
    QList<int> rows;
    // The rectangle is clipped to the image, because pixelColor needs a valid position. A
    // rectangle wholly outside gives an empty list.
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y) {
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x) {
            if (image.pixelColor(x, y) != page) {
                rows << y;
                // One differing pixel is enough, so each row is listed once and in rising order:
                // first() is the highest inked row and last() the lowest.
                break;
            }
        }
    }
    return rows;
}

// Each line of each paragraph as the characters it shows, markers left out.
QStringList shownLines(const QTextDocument& doc)
{
    const_cast<QTextDocument&>(doc).documentLayout()->documentSize();
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine l = b.layout()->lineAt(i);
            QString shown = text.mid(l.textStart(), l.textLength());
            shown.remove(QChar::ObjectReplacementCharacter);
            // The line's y within its paragraph is kept beside the words, so a marker that made a
            // line taller shows up even where the line breaks stay the same. Trimming drops the
            // blank left at a wrap.
            lines << QStringLiteral("%1@%2").arg(shown.trimmed()).arg(l.y());
        }
    }
    return lines;
}

// "Data: " + a field showing "1 gennaio 2024" + " fine"; the field is 6..20.
constexpr int fieldStart = 6;
// Exclusive: 20 is the blank before "fine", and 20 - 6 = 14 is the length of the result. Both
// numbers must follow any change to the text in writeField.
constexpr int fieldEnd = 20;
void writeField(RichTextBox& box)
{
    box.clear();
    QTextCursor c(box.document());
    insertPlain(c, QStringLiteral("Data: "));
    insertField(c, QStringLiteral("1 gennaio 2024"), QStringLiteral("DATE \\@ \"d MMMM yyyy\""), 1);
    insertPlain(c, QStringLiteral(" fine"));
    select(box, 0, 0);
}

// Tests the half-open range from..to for overlap with each run. For the field at 6..20, the range
// 20..21 does not count, since 20 > 20 fails, while 19..20 would.
bool anyFieldCharacter(const QTextDocument& doc, int from, int to)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() < to && f.position() + f.length() > from &&
                f.charFormat().hasProperty(rtf::kept::FieldInstructionProperty))
                return true;
        }
    }
    return false;
}

// Neighbouring characters with equal formats form one fragment, so the list changes if formatting
// is stored on any part of the text.
QList<QTextCharFormat> fragmentFormats(const QTextDocument& doc)
{
    QList<QTextCharFormat> formats;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            formats << it.fragment().charFormat();
    }
    return formats;
}
} // namespace

// How the editor shows and edits the kept parts that stand in the text.
class TestKeptParts : public QObject
{
    Q_OBJECT
private slots:
    // A tool tip is a top-level window and may take a moment to close, so its end is awaited;
    // otherwise it could show up in the next test.
    void cleanup()
    {
        QToolTip::hideText();
        QTRY_VERIFY(testsupport::visibleTopLevels().isEmpty());
    }

    void visibleMarkerDraws_data()
    {
        QTest::addColumn<MarkerKind>("kind");
        QTest::addColumn<bool>("raised"); // drawn in the upper half of the line only
        QTest::addColumn<QString>("label");
        QTest::newRow("footnote number") << MarkerKind::Footnote << true << QStringLiteral("1");
        QTest::newRow("endnote number") << MarkerKind::Endnote << true << QStringLiteral("1");
        QTest::newRow("comment sign") << MarkerKind::Annotation << false << QString();
        QTest::newRow("object placeholder") << MarkerKind::Object << false << QString();
        QTest::newRow("object showing its result's text")
            << MarkerKind::Object << false << QStringLiteral("Testo collegato");
    }

    void visibleMarkerDraws()
    {
        QFETCH(MarkerKind, kind);
        QFETCH(bool, raised);
        QFETCH(QString, label);
        auto box = shownBox();
        QTextCursor c(box->document());
        insertPlain(c, QStringLiteral("Testo"));
        insertMarker(c, kind, label);
        insertPlain(c, QStringLiteral(" altro"));

        // "Testo" fills positions 0 to 4, which puts the marker at 5.
        const CharacterBox marker = characterBox(*box, 5);
        QVERIFY2(marker.rect.width() > 1, "a visible marker takes room");
        // A deliberately loose bound: half the label's width in the box's font proves that the
        // text has room without fixing the size at which it is drawn.
        if (kind == MarkerKind::Object && !label.isEmpty())
            QVERIFY2(marker.rect.width() > QFontMetricsF(box->font()).horizontalAdvance(label) / 2,
                     "an object's text takes its room");
        const QList<int> rows =
            inkedRows(picture(*box), marker.rect.toRect(), box->palette().color(QPalette::Base));
        QVERIFY2(!rows.isEmpty(), "nothing drawn for the marker");
        // Nothing below the baseline: the line keeps its own depth.
        QVERIFY(rows.last() <= marker.baseline + 1);
        if (raised) {
            // A superscript: it starts in the upper half of the line's ascent and stays clear of
            // the baseline.
            QVERIFY(rows.first() < marker.baseline - marker.ascent / 2);
            // With a baseline at 20 and an ascent of 16, the ink must start above row 12 and end
            // above row 16.
            QVERIFY(rows.last() < marker.baseline - marker.ascent / 4);
        }
    }

    void invisibleMarkerChangesNoPixel_data()
    {
        QTest::addColumn<MarkerKind>("kind");
        QTest::newRow("bookmark start") << MarkerKind::BookmarkStart;
        QTest::newRow("bookmark end") << MarkerKind::BookmarkEnd;
        QTest::newRow("comment range start") << MarkerKind::AnnotationStart;
        QTest::newRow("comment range end") << MarkerKind::AnnotationEnd;
        QTest::newRow("hidden text") << MarkerKind::Hidden;
        QTest::newRow("other kept group") << MarkerKind::Other;
    }

    void invisibleMarkerChangesNoPixel()
    {
        QFETCH(MarkerKind, kind);
        // Words that wrap over several lines, with markers where such parts stand: before and
        // after words, at a paragraph's start and end, and alone in a paragraph.
        const QStringList words = QStringLiteral("Nel mezzo del cammin di nostra vita mi ritrovai "
                                                 "per una selva oscura che la diritta via era "
                                                 "smarrita ahi quanto a dir qual era")
                                      .split(u' ');
        // Writes the same words and paragraphs either way, so the markers are the only difference
        // between the two documents.
        const auto fill = [&](RichTextBox& box, bool withMarkers) {
            QTextCursor c(box.document());
            for (int i = 0; i < words.size(); ++i) {
                if (withMarkers && i % 3 == 0)
                    insertMarker(c, kind);
                insertPlain(c, words[i]);
                if (withMarkers && i % 4 == 1)
                    insertMarker(c, kind);
                insertPlain(c, i + 1 < words.size() ? QStringLiteral(" ") : QString());
            }
            c.insertBlock();
            if (withMarkers)
                insertMarker(c, kind);
            c.insertBlock();
            insertPlain(c, QStringLiteral("fine"));
        };
        // At this width the sentence wraps several times, so a marker that took even a little room
        // could push a word to the next line.
        auto plain = shownBox(200);
        fill(*plain, false);
        auto marked = shownBox(200);
        fill(*marked, true);
        // Makes sure there is something to compare: of the 25 words, 9 have a marker before them
        // and 6 after them, and one more stands alone in its paragraph, 16 in all.
        QVERIFY(marked->toPlainText().count(QChar::ObjectReplacementCharacter) > 10);

        // The checks go from telling to strict: the lines show where the text moved, the size
        // catches extra height, and the pictures catch any stray pixel.
        QCOMPARE(shownLines(*marked->document()), shownLines(*plain->document()));
        QCOMPARE(plain->document()->documentLayout()->documentSize(),
                 marked->document()->documentLayout()->documentSize());
        QVERIFY(picture(*marked) == picture(*plain));
    }

    void noteAndCommentShowTheirTextAsToolTip_data()
    {
        QTest::addColumn<MarkerKind>("kind");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("shown");
        QTest::newRow("footnote") << MarkerKind::Footnote << "Vedi il capitolo 3." << true;
        QTest::newRow("endnote") << MarkerKind::Endnote << "Fonte: archivio." << true;
        QTest::newRow("comment") << MarkerKind::Annotation << "Da rivedere (MR)" << true;
        // The bookmark carries a tip as well, so the row shows that an invisible marker stays
        // silent even when it has something to say.
        QTest::newRow("bookmark, invisible") << MarkerKind::BookmarkStart << "segnalibro" << false;
    }

    void noteAndCommentShowTheirTextAsToolTip()
    {
        QFETCH(MarkerKind, kind);
        QFETCH(QString, tip);
        QFETCH(bool, shown);
        auto box = shownBox();
        QTextCursor c(box->document());
        insertPlain(c, QStringLiteral("Una frase"));
        insertMarker(c, kind, QStringLiteral("1"), tip);
        insertPlain(c, QStringLiteral(" e il resto della riga."));

        // "Una frase" is nine characters long, so the marker is character 9. The help event is
        // sent straight to the viewport, which spares the test the hover delay and the real mouse
        // pointer.
        const QPoint over = characterBox(*box, 9).rect.center().toPoint();
        QHelpEvent help(QEvent::ToolTip, over, box->viewport()->mapToGlobal(over));
        QApplication::sendEvent(box->viewport(), &help);
        if (shown) {
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), tip);
        } else {
            QVERIFY(QToolTip::text().isEmpty() || !QToolTip::isVisible());
        }

        // Over the plain text no marker speaks.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        const QPoint text = characterBox(*box, 2).rect.center().toPoint();
        QHelpEvent plain(QEvent::ToolTip, text, box->viewport()->mapToGlobal(text));
        QApplication::sendEvent(box->viewport(), &plain);
        QVERIFY(!QToolTip::isVisible());
    }

    void fieldShadingIsDrawnNotStored()
    {
        auto box = shownBox();
        writeField(*box);
        // Taken before the first grab, so that anything stored while painting shows up as a
        // difference at the end.
        const QByteArray before = rtf::write(*box->document());
        const QList<QTextCharFormat> formats = fragmentFormats(*box->document());

        const QImage image = picture(*box);
        const QColor page = box->palette().color(QPalette::Base);
        // The top row of the line is clear of glyphs: there the shading shows alone.
        const CharacterBox inField = characterBox(*box, fieldStart + 1);
        const CharacterBox outside = characterBox(*box, 1);
        const QColor shade =
            image.pixelColor(inField.rect.center().toPoint().x(), int(inField.rect.top()) + 1);
        QVERIFY2(shade != page, "field not shaded");
        QVERIFY(qGray(shade.rgb()) < qGray(page.rgb()));
        QCOMPARE(image.pixelColor(outside.rect.center().toPoint().x(), int(outside.rect.top()) + 1),
                 page);
        // Position 20 is the first character after the field, so this check pins the place where
        // the shading ends.
        const CharacterBox after = characterBox(*box, fieldEnd);
        QCOMPARE(image.pixelColor(after.rect.center().toPoint().x(), int(after.rect.top()) + 1),
                 page);

        QCOMPARE(fragmentFormats(*box->document()), formats);
        QCOMPARE(rtf::write(*box->document()), before);
    }

    void openAndSaveAsWithoutTheControl()
    {
        // A document with a note, a comment, a bookmark, hidden words and a field.
        const QByteArray source =
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n"
            "\\pard Testo{\\*\\bkmkstart primo}con{\\*\\bkmkend primo} nota"
            "{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} La nota.}} "
            "{\\*\\atnid MR}{\\*\\atnauthor Mario}\\chatn{\\*\\annotation\\pard Commento.}"
            " {\\v nascosto} oggi {\\field{\\*\\fldinst DATE}{\\fldrslt 1/1/2024}} fine.\\par}";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("parti.vtl"));
        const QString saved = dir.filePath(QStringLiteral("salvato.vtl"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(source);
        }
        // Read and written back with no editor involved, this document supplies the expected
        // bytes. The comparison thus finds only what the control adds or loses, whatever the
        // writer itself does to the source.
        QTextDocument detached;
        QVERIFY(rtf::readInto(detached, source).ok());
        const QByteArray expected = rtf::write(detached);

        auto box = shownBox();
        box->LoadFile(path);
        // The handler belongs to the layout, so it has to be in place after the load for the
        // markers to be drawn at all.
        QVERIFY(box->document()->documentLayout()->handlerForObject(rtf::kept::markerObjectType));
        picture(*box);
        // Painting and moving the caret, also through the field and past the invisible markers,
        // must leave no trace in the saved file.
        for (int i = 0; i < box->document()->characterCount() - 1; ++i)
            select(*box, i, i);
        box->SaveFile(saved);
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
    }

    void fieldIsDeletedWhole_data()
    {
        // Offsets refer to writeField's sentence. A result of "Data:  fine" keeps two blanks, the
        // one before the field and the one after it.
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("Backspace at its end") << fieldEnd << fieldEnd << "Backspace"
                                              << "Data:  fine";
        QTest::newRow("Delete at its start") << fieldStart << fieldStart << "Delete"
                                             << "Data:  fine";
        QTest::newRow("Ctrl+Backspace after it") << fieldEnd << fieldEnd << "DeleteStartOfWord"
                                                 << "Data:  fine";
        QTest::newRow("Delete over a selection of part of it") << 2 << fieldStart + 3 << "Delete"
                                                               << "Da fine";
        // Anchor 23 and position 16 select 16..23, which has to grow to 6..23 to take in the whole
        // field; what remains is "Data: " and the "ne" from 23 on.
        QTest::newRow("selection from inside it, backwards")
            << fieldEnd + 3 << fieldEnd - 4 << "Backspace"
            << "Data: ne";
        QTest::newRow("typing over part of it") << fieldStart + 2 << fieldStart + 5 << "X"
                                                << "Data: X fine";
        // Here 8..22 grows only at its start, to 6..22: the end already lies outside the field, so
        // the "f" goes and "ine" stays.
        QTest::newRow("Cut of part of it") << fieldStart + 2 << fieldEnd + 2 << "Cut"
                                           << "Data: ine";
        QTest::newRow("removing a selection of part of it")
            << fieldStart + 1 << fieldStart + 2 << "SelText"
            << "Data:  fine";
    }

    // The action's name picks the way of deleting: keys, the clipboard or the SelText property.
    // Any other name is typed as text, as in the row with "X".
    void fieldIsDeletedWhole()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, action);
        QFETCH(QString, text);
        auto box = shownBox();
        box->setFocus();
        writeField(*box);
        select(*box, anchor, position);
        if (action == QLatin1String("Backspace"))
            QTest::keyClick(box.get(), Qt::Key_Backspace);
        else if (action == QLatin1String("Delete"))
            QTest::keyClick(box.get(), Qt::Key_Delete);
        else if (action == QLatin1String("DeleteStartOfWord"))
            QTest::keyClick(box.get(), Qt::Key_Backspace, Qt::ControlModifier);
        else if (action == QLatin1String("Cut"))
            box->cut();
        else if (action == QLatin1String("SelText"))
            box->setSelText(QString());
        else
            QTest::keyClicks(box.get(), action);
        QCOMPARE(box->toPlainText(), text);
        // The text alone could match while the field's properties lingered on a neighbouring
        // character, so the formats are searched as well.
        QVERIFY(!anyFieldCharacter(*box->document(), 0, box->document()->characterCount()));
        // A single undo must bring everything back, so the widened deletion has to count as one
        // step.
        box->undo();
        QCOMPARE(box->toPlainText(), QStringLiteral("Data: 1 gennaio 2024 fine"));
    }

    void caretStaysOutOfFields_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::newRow("Right steps over it")
            << fieldStart << int(Qt::Key_Right) << 0 << fieldEnd << fieldEnd;
        QTest::newRow("Left steps over it")
            << fieldEnd << int(Qt::Key_Left) << 0 << fieldStart << fieldStart;
        QTest::newRow("Shift+Right selects it whole")
            << fieldStart << int(Qt::Key_Right) << int(Qt::ShiftModifier) << fieldStart << fieldEnd;
        // The result contains blanks, so an ordinary word move would stop before "gennaio".
        QTest::newRow("word move does not stop inside")
            << fieldStart << int(Qt::Key_Right) << int(Qt::ControlModifier) << fieldEnd << fieldEnd;
        QTest::newRow("Right before it stops at its start")
            << fieldStart - 1 << int(Qt::Key_Right) << 0 << fieldStart << fieldStart;
    }

    void caretStaysOutOfFields()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, anchor);
        QFETCH(int, position);
        auto box = shownBox();
        box->setFocus();
        writeField(*box);
        select(*box, from, from);
        QTest::keyClick(box.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(box->textCursor().anchor(), anchor);
        QCOMPARE(box->textCursor().position(), position);
    }

    void caretPlacedInsideGoesToTheNearerEdge()
    {
        auto box = shownBox();
        writeField(*box);
        // Position 8 is 2 away from the start and 12 from the end, so it goes to 6; position 17 is
        // 3 from the end and 11 from the start, so it goes to 20.
        select(*box, fieldStart + 2, fieldStart + 2);
        QCOMPARE(box->textCursor().position(), fieldStart);
        select(*box, fieldEnd - 3, fieldEnd - 3);
        QCOMPARE(box->textCursor().position(), fieldEnd);
        // A selection follows another rule: its end at 8 moves to 20, not to the nearer 6, so that
        // the field is selected whole.
        select(*box, 1, fieldStart + 2);
        QCOMPARE(box->textCursor().selectionEnd(), fieldEnd);
    }

    void textTypedNextToAFieldIsPlain()
    {
        auto box = shownBox();
        box->setFocus();
        writeField(*box);
        // Typed text normally takes the format of the character before the caret, which here is
        // the field's last one. The "!" lands at 20 and must not carry the field's properties,
        // while 6..20 must keep them.
        select(*box, fieldEnd, fieldEnd);
        QTest::keyClicks(box.get(), QStringLiteral("!"));
        QCOMPARE(box->toPlainText(), QStringLiteral("Data: 1 gennaio 2024! fine"));
        QVERIFY(!anyFieldCharacter(*box->document(), fieldEnd, fieldEnd + 1));
        QVERIFY(anyFieldCharacter(*box->document(), fieldStart, fieldEnd));

        // At a paragraph's start the text takes the format of what follows.
        box->clear();
        QTextCursor c(box->document());
        insertField(c, QStringLiteral("12"), QStringLiteral("PAGE"), 2);
        select(*box, 0, 0);
        QTest::keyClicks(box.get(), QStringLiteral("p. "));
        QCOMPARE(box->toPlainText(), QStringLiteral("p. 12"));
        QVERIFY(!anyFieldCharacter(*box->document(), 0, 3));
    }

    void markerIsOneCharacter()
    {
        auto box = shownBox();
        box->setFocus();
        QTextCursor c(box->document());
        insertPlain(c, QStringLiteral("ab"));
        insertMarker(c, MarkerKind::Footnote, QStringLiteral("1"), QStringLiteral("nota"));
        insertPlain(c, QStringLiteral("cd"));
        // The marker sits at 2, between "ab" and "cd". Delete, Backspace and Cut each have to
        // remove just that character, and the undo after each one restores it for the next.
        select(*box, 2, 2);
        QTest::keyClick(box.get(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(box->SelLength(), 1);
        QCOMPARE(box->SelText(), QString(QChar::ObjectReplacementCharacter));
        QTest::keyClick(box.get(), Qt::Key_Delete);
        QCOMPARE(box->toPlainText(), QStringLiteral("abcd"));
        box->undo();
        select(*box, 3, 3);
        QTest::keyClick(box.get(), Qt::Key_Backspace);
        QCOMPARE(box->toPlainText(), QStringLiteral("abcd"));
        box->undo();
        select(*box, 2, 3);
        box->cut();
        QCOMPARE(box->toPlainText(), QStringLiteral("abcd"));
        // Text typed after the marker is text, not another marker.
        box->undo();
        select(*box, 3, 3);
        QTest::keyClicks(box.get(), QStringLiteral("x"));
        QCOMPARE(box->toPlainText(),
                 QStringLiteral("ab") + QChar::ObjectReplacementCharacter + QStringLiteral("xcd"));
        // With the anchor at 3 and the position at 4, charFormat() reports the character before
        // the position, which is the typed "x".
        select(*box, 3, 4);
        QVERIFY(!box->textCursor().charFormat().hasProperty(rtf::kept::MarkerKindProperty));
        QVERIFY(box->textCursor().charFormat().objectType() != rtf::kept::markerObjectType);
    }

    void invisibleMarkerIsNoStepOfTheCaret()
    {
        auto box = shownBox();
        box->setFocus();
        QTextCursor c(box->document());
        insertPlain(c, QStringLiteral("ab"));
        insertMarker(c, MarkerKind::BookmarkStart);
        insertPlain(c, QStringLiteral("cd"));
        // The marker is at 2 and "c" at 3, so one step right passes both and ends at 4. Two steps
        // left pass "c" and "b" and end at 1: the marker costs no key press in either direction.
        select(*box, 2, 2);
        QTest::keyClick(box.get(), Qt::Key_Right);
        QCOMPARE(box->textCursor().position(), 4);
        QTest::keyClick(box.get(), Qt::Key_Left);
        QTest::keyClick(box.get(), Qt::Key_Left);
        QCOMPARE(box->textCursor().position(), 1);

        // Backspace and Delete take the letter the user sees; the bookmark stays.
        select(*box, 3, 3);
        QTest::keyClick(box.get(), Qt::Key_Backspace);
        QCOMPARE(box->toPlainText(),
                 QStringLiteral("a") + QChar::ObjectReplacementCharacter + QStringLiteral("cd"));
        select(*box, 1, 1);
        QTest::keyClick(box.get(), Qt::Key_Delete);
        QCOMPARE(box->toPlainText(),
                 QStringLiteral("a") + QChar::ObjectReplacementCharacter + QStringLiteral("d"));
    }
};

VANTOREL_TEST_MAIN(TestKeptParts)
#include "tst_keptparts.moc"
