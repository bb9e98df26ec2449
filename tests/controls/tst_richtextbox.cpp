/*
 * Exercises the rich-text control by itself: style and alignment of a selection, RTF in and out,
 * files, printing of pictures, placement and the selection signal. The tests build their own
 * controls, set a selection through select, act through the control's properties and then read
 * back text, state or file bytes. Refused calls are expected to throw ControlError and to leave
 * the earlier state as it was, so these tests check both the exception and what remains.
 */
#include "controls/ControlError.h"
#include "controls/RichTextBox.h"
#include "controls/Twips.h"
#include "rtf/KeptParts.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

namespace {
// The first position becomes the anchor and the second the moving end, so from may be greater than
// to, which gives a backward selection. textCursor returns a copy, so the change reaches the
// control at setTextCursor.
void select(RichTextBox& box, int from, int to)
{
    QTextCursor c = box.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    box.setTextCursor(c);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "a", a 40 x 40 red picture, "b".
QByteArray documentWithPicture(const char* format = "PNG", const char* blip = "\\pngblip")
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // The space after \pich40 ends the control word. Without it the picture's first hex digits
    // would run into the number: a PNG begins with 89, so the height would be read as 4089 and
    // more.
    return "{\\rtf1 a{\\pict" + QByteArray(blip) + "\\picw40\\pich40 " + data.toHex() + "}b}";
}
} // namespace

// The rich-text control's own contract, apart from the windows that use it.
class TestRichTextBox : public QObject
{
    Q_OBJECT
private slots:
    void styleStates_data()
    {
        // The states travel as int, so the enum needs no registration as a meta type.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("expected");
        // "plain BOLD plain": the bold word is 6..10.
        QTest::newRow("inside the bold word") << 6 << 10 << int(TriState::Set);
        // Positions 0 to 5 cover "plain" and stop before the space.
        QTest::newRow("plain only") << 0 << 5 << int(TriState::Unset);
        // Positions 3 to 8 cover "in BO", two plain letters, a plain space and two bold letters.
        QTest::newRow("across both") << 3 << 8 << int(TriState::Mixed);
        QTest::newRow("backwards across both") << 8 << 3 << int(TriState::Mixed);
        // With nothing selected, the state is that of the character before the insertion point: at
        // 10 that is the bold "D".
        QTest::newRow("insertion point after bold") << 10 << 10 << int(TriState::Set);
        QTest::newRow("insertion point in plain") << 2 << 2 << int(TriState::Unset);
    }

    void styleStates()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, expected);
        RichTextBox box;
        box.setPlainText(QStringLiteral("plain BOLD plain"));
        select(box, 6, 10);
        box.setSelBold(TriState::Set);
        select(box, from, to);
        QCOMPARE(int(box.SelBold()), expected);
    }

    void writingMixedIsRefused()
    {
        RichTextBox box;
        box.setPlainText(QStringLiteral("abc"));
        box.selectAll();
        // Mixed can be read but not written, as it names no single format to apply; the refusal
        // must come before the text is touched.
        QVERIFY_THROWS_EXCEPTION(ControlError, box.setSelItalic(TriState::Mixed));
        QCOMPARE(box.SelItalic(), TriState::Unset);
    }

    // Reads the state before and after an edit while the selection stays put, so a value
    // remembered per selection would show up as stale.
    void stateFollowsEditsOfTheSameSelection()
    {
        RichTextBox box;
        box.setPlainText(QStringLiteral("abc"));
        box.selectAll();
        QCOMPARE(box.SelUnderline(), TriState::Unset);
        box.setSelUnderline(TriState::Set);
        QCOMPARE(box.SelUnderline(), TriState::Set);
        box.undo();
        // Undo can move the cursor, so the selection is made again before the state is read.
        box.selectAll();
        QCOMPARE(box.SelUnderline(), TriState::Unset);
    }

    void alignmentOverParagraphs()
    {
        RichTextBox box;
        box.setPlainText(QStringLiteral("one\ntwo\nthree"));
        box.selectAll();
        // Alignment can be set by number as well as by enum: 2 is Center, and 3, tried below, is
        // out of range.
        box.setSelAlignment(2);
        QCOMPARE(box.SelAlignment(), std::optional(Alignment::Center));
        // One selected character is enough to align its whole paragraph.
        select(box, 0, 1);
        box.setSelAlignment(Alignment::Right);
        // Positions 0 to 6 cover "one", the break and "tw". The first paragraph is now
        // right-aligned and the second centred, so there is no common value to return.
        select(box, 0, 6);
        QCOMPARE(box.SelAlignment(), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(ControlError, box.setSelAlignment(3));
    }

    void selRtfCarriesFormatting()
    {
        RichTextBox from;
        from.setPlainText(QStringLiteral("keep this bold"));
        select(from, 10, 14);
        from.setSelBold(TriState::Set);
        from.selectAll();
        const QString rtf = from.SelRTF();
        QVERIFY(rtf.startsWith(QLatin1String("{\\rtf")));

        RichTextBox to;
        to.setPlainText(QStringLiteral("[]"));
        // The insertion point lies between the brackets, so inserted text moves up by one: the
        // bold word at 10 to 14 in the source is at 11 to 15 here.
        select(to, 1, 1);
        to.setSelRTF(rtf);
        QCOMPARE(to.toPlainText(), QStringLiteral("[keep this bold]"));
        select(to, 11, 15);
        QCOMPARE(to.SelBold(), TriState::Set);
        select(to, 1, 5);
        QCOMPARE(to.SelBold(), TriState::Unset);
    }

    // Even without a selection SelRTF returns a full RTF document rather than an empty string.
    // Inserting it must add nothing, not even a paragraph break.
    void selRtfOfNothingSelectedIsAnEmptyDocument()
    {
        RichTextBox box;
        box.setPlainText(QStringLiteral("text"));
        const QString rtf = box.SelRTF();
        QVERIFY(rtf.startsWith(QLatin1String("{\\rtf")));
        RichTextBox to;
        to.setSelRTF(rtf);
        QCOMPARE(to.toPlainText(), QString());
    }

    // The editor's own copy (context menu, drag, the X11 selection) and the printing of a
    // selection carry its pictures as SelRTF does.
    void copiesOfTheSelectionKeepItsPictures()
    {
        RichTextBox box;
        box.setSelRTF(documentWithPicture("JPG", "\\jpegblip"));
        box.selectAll();
        // A JPEG stays one, as the file had it.
        QVERIFY(box.SelRTF().contains(QLatin1String("{\\pict\\jpegblip")));

        // From here on the control's own copy is used, which must put the same picture on the
        // clipboard as SelRTF returned.
        box.copy();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied);
        QVERIFY(copied->data(QStringLiteral("text/rtf")).contains("{\\pict\\jpegblip"));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("selection.pdf")));
        box.SelPrint(printer);
        // The picture itself, not the placeholder of a picture that cannot be found.
        QVERIFY(contents(printer.outputFileName()).contains("/Width 40"));
    }

    void textThatIsNotRtfIsInsertedAsItStands()
    {
        RichTextBox box;
        box.setPlainText(QStringLiteral("ab"));
        select(box, 1, 1);
        // Braces and backslashes alone do not make RTF; without the {\rtf opening the string goes
        // in literally, between "a" and "b".
        box.setSelRTF(QStringLiteral("{not rtf} \\b x"));
        QCOMPARE(box.toPlainText(), QStringLiteral("a{not rtf} \\b xb"));
    }

    void filesRoundTripAndRefusals()
    {
        QTemporaryDir dir;
        // The accented letter also checks that names outside ASCII survive both saving and
        // loading.
        const QString path = dir.filePath(QStringLiteral("prova è.vtl"));
        RichTextBox box;
        box.setPlainText(QStringLiteral("salvato"));
        box.selectAll();
        box.setSelItalic(TriState::Set);
        box.SaveFile(path);

        RichTextBox back;
        back.LoadFile(path);
        QCOMPARE(back.toPlainText(), QStringLiteral("salvato"));
        back.selectAll();
        QCOMPARE(back.SelItalic(), TriState::Set);
        // Loading fills the document, which would otherwise count as an edit; a freshly loaded
        // file must not look changed.
        QVERIFY(!back.document()->isModified());

        // Not RTF: refused, the text stays.
        const QString plain = dir.filePath(QStringLiteral("plain.vtl"));
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just text");
        // Closing flushes the text to disk, so LoadFile is refused for the content and not for an
        // empty file.
        f.close();
        QVERIFY_THROWS_EXCEPTION(ControlError, back.LoadFile(plain));
        QCOMPARE(back.toPlainText(), QStringLiteral("salvato"));
        QVERIFY_THROWS_EXCEPTION(ControlError,
                                 back.LoadFile(dir.filePath(QStringLiteral("missing.vtl"))));

        // A folder in the way: the save fails and the old file is untouched.
        const QByteArray before = contents(path);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.vtl")));
        QVERIFY_THROWS_EXCEPTION(ControlError,
                                 box.SaveFile(dir.filePath(QStringLiteral("folder.vtl"))));
        QCOMPARE(contents(path), before);
    }

    // Builds a document with a part that cannot be saved and checks that the refusal comes before
    // the existing file is replaced. The bytes from the first, successful save are the reference.
    void saveThatWouldLoseIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nota.vtl"));
        RichTextBox box;
        box.setPlainText(QStringLiteral("prima"));
        box.SaveFile(path);
        const QByteArray before = contents(path);

        // A note whose kept RTF could not be written back without showing as text.
        QTextCharFormat note;
        note.setObjectType(rtf::kept::markerObjectType);
        note.setProperty(rtf::kept::MarkerKindProperty, int(rtf::kept::MarkerKind::Footnote));
        // The kept RTF is bare text without a group around it, so written into the file it would
        // appear as ordinary words.
        note.setProperty(rtf::kept::MarkerRtfProperty, QByteArray("testo sciolto"));
        QTextCursor c = box.textCursor();
        c.movePosition(QTextCursor::End);
        // The marker is a single object replacement character; what it stands for is held in the
        // properties of its format.
        c.insertText(QString(QChar::ObjectReplacementCharacter), note);
        // The exception is caught by hand because its number and text are checked too. The message
        // counts the parts that would be lost, here one footnote.
        try {
            box.SaveFile(path);
            QFAIL("the save went through");
        } catch (const ControlError& e) {
            QCOMPARE(e.number(), ControlError::FileError);
            QCOMPARE(e.text(), QStringLiteral("Il documento contiene parti che non si possono "
                                              "salvare (1 nota a piè di pagina); il file non è "
                                              "stato modificato."));
        }
        QCOMPARE(contents(path), before);
    }

    void placementInTwips()
    {
        QWidget parent;
        parent.resize(600, 400);
        RichTextBox box(&parent);
        box.Move(150, 300, 3000, 1500);
        // The expected pixels come from the same conversion, so the result does not depend on the
        // screen's resolution.
        QCOMPARE(box.geometry(), twips::toPixels(150, 300, 3000, 1500));
        QVERIFY_THROWS_EXCEPTION(ControlError, box.Move(0, 0, -15, 1500));
        // A negative width is refused as a whole: the valid left, top and height of that call are
        // not applied either.
        QCOMPARE(box.geometry(), twips::toPixels(150, 300, 3000, 1500));

        box.setRightMargin(2600);
        QCOMPARE(box.lineWrapMode(), QTextEdit::FixedPixelWidth);
        QCOMPARE(box.lineWrapColumnOrWidth(), twips::toPixelsX(2600));
        QVERIFY_THROWS_EXCEPTION(ControlError, box.setRightMargin(-1));
        // The margin is read back in twips as it was set, not recomputed from the rounded pixel
        // width, and the refused -1 has not replaced it.
        QCOMPARE(box.RightMargin(), 2600.0);
    }

    void selChangeOncePerMove()
    {
        RichTextBox box;
        box.setPlainText(QStringLiteral("abcdef"));
        QSignalSpy spy(&box, &RichTextBox::SelChange);
        select(box, 1, 3);
        QCOMPARE(spy.size(), 1);
        // Setting the selection that is already there is no change, so the count stays at 1.
        select(box, 1, 3);
        QCOMPARE(spy.size(), 1);
        box.moveCursor(QTextCursor::End);
        QCOMPARE(spy.size(), 2);
    }
};

VANTOREL_TEST_MAIN(TestRichTextBox)
#include "tst_richtextbox.moc"
