/*
 * Runs cut, copy and paste through the menu, the toolbar, the keyboard, the editor's own methods
 * and a drop, and compares the resulting text, formatting and clipboard contents. The usual path
 * is a main window from the fixture, a document with a known text and selection, one command, then
 * a check of both document and clipboard. Most of this goes through the system clipboard, which
 * init empties because tests share it. A fake clipboard stands in where the clipboard has to
 * refuse the data.
 */
#include "DocumentFixture.h"
#include "document/ClipboardCommands.h"
#include "rtf/KeptParts.h"
#include "rtf/Rtf.h"
#include "support/FakeClipboard.h"

#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using namespace fixture;

namespace {
// The clipboard belongs to the application object, so this can be called only once that exists.
QClipboard& systemClipboard()
{
    return *QGuiApplication::clipboard();
}

// Main window, "Bold start\nCentred caffè": "Bold" bold, the second paragraph centred.
void writeSample(RichTextBox& rtf)
{
    rtf.setPlainText(QString::fromUtf8("Bold start\nCentred caffè"));
    // The mask ends after four characters, so the rest of the text keeps its plain format.
    applyMask(*rtf.document(), "Bold", QStringLiteral("xxxx"));
    alignBlock(*rtf.document(), 1, Qt::AlignHCenter);
}
} // namespace

// The window receives the address of store. Declaring store before main makes it the later of the
// two to be destroyed, so the window never outlives its settings.
class TestClipboard : public QObject
{
    Q_OBJECT

    MemorySettingsStore store;
    std::unique_ptr<frmMain> main;

    // Triggers the button's action directly, which runs the command without depending on where the
    // button is on screen.
    void click(const QString& key) { main->tbToolBar->Buttons(key).action()->trigger(); }

private slots:
    void init()
    {
        systemClipboard().clear();
        main = startMain(store);
    }

    void cleanup()
    {
        main.reset();
        // Windows may need a turn of the event loop to disappear, so the check is repeated for a
        // while rather than made once.
        QTRY_VERIFY(testsupport::visibleTopLevels().isEmpty());
    }

    void copyThenPasteKeepsFormatting_data()
    {
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("paste");
        QTest::newRow("Edit menu") << "menu"
                                   << "menu";
        QTest::newRow("toolbar") << "toolbar"
                                 << "toolbar";
        QTest::newRow("editor's own copy and paste") << "editor"
                                                     << "editor";
    }

    // Copies from one document and pastes into a second one by the same route, then checks
    // characters, bold and alignment. The three routes must give the same result.
    void copyThenPasteKeepsFormatting()
    {
        QFETCH(QString, copy);
        QFETCH(QString, paste);
        RichTextBox& first = activeText(*main);
        writeSample(first);
        selectAll(first);
        if (copy == QLatin1String("menu"))
            main->mnuEditCopy->trigger();
        else if (copy == QLatin1String("toolbar"))
            click(toolkeys::Copy);
        else
            first.copy();
        QVERIFY(systemClipboard().mimeData()->hasFormat(QStringLiteral("text/rtf")));

        // The new document becomes the active one, so the paste commands act on it. The first
        // stays open, and its reference remains good for the last comparison.
        main->CreateDocumentWindow();
        RichTextBox& second = activeText(*main);
        // Were both the same document, the text would match without anything having been pasted.
        QVERIFY(&second != &first);
        if (paste == QLatin1String("menu"))
            main->mnuEditPaste->trigger();
        else if (paste == QLatin1String("toolbar"))
            click(toolkeys::Paste);
        else
            second.paste();

        QCOMPARE(second.toPlainText(), QString::fromUtf8("Bold start\nCentred caffè"));
        // "Bold start" gives four marked and six unmarked characters, the break one bar, and
        // "Centred caffè" thirteen unmarked.
        QCOMPARE(styleMask(*second.document(), "Bold"), QStringLiteral("xxxx------|-------------"));
        QCOMPARE(blockAlignment(*second.document(), 0), Qt::AlignLeft);
        QCOMPARE(blockAlignment(*second.document(), 1), Qt::AlignHCenter);
        // The source is untouched by a copy.
        QCOMPARE(first.toPlainText(), second.toPlainText());
    }

    void plainTextReaderSeesTheCharacters()
    {
        RichTextBox& rtf = activeText(*main);
        writeSample(rtf);
        // The first paragraph has 10 characters and its break takes position 10, so "Centred" runs
        // from 11 to 18.
        select(rtf, 5, 18); // "start\nCentred"
        main->mnuEditCopy->trigger();

        // Qt's own selected text separates paragraphs with U+2029; other programs must get an
        // ordinary line break.
        QCOMPARE(systemClipboard().text(), QStringLiteral("start\nCentred"));
        const QMimeData* data = systemClipboard().mimeData();
        QCOMPARE(data->data(QStringLiteral("text/plain")), QByteArray("start\nCentred"));
        // The same RTF is offered under three names, since programs differ in the one they ask
        // for. The selection is still in place, so SelRTF gives the bytes to compare with.
        for (const char* name : {"text/rtf", "application/rtf", "text/richtext"}) {
            QVERIFY2(data->hasFormat(QLatin1String(name)), name);
            QCOMPARE(data->data(QLatin1String(name)), rtf.SelRTF().toLatin1());
        }
        QVERIFY(rtf::isRtf(data->data(QStringLiteral("text/rtf"))));

        selectAll(rtf);
        main->mnuEditCopy->trigger();
        QCOMPARE(systemClipboard().text(), QString::fromUtf8("Bold start\nCentred caffè"));
    }

    void paste_data()
    {
        QTest::addColumn<QString>("flavour"); // an RTF flavour offered, or none
        QTest::addColumn<QByteArray>("flavourData");
        QTest::addColumn<QString>("plain"); // null: no plain text
        QTest::addColumn<QString>("text");  // "Hello world" with "world" selected, after
        QTest::addColumn<QString>("bold");
        // A null string means that a flavour is not offered at all, unlike "", which offers plain
        // text with nothing in it. The rows for the empty clipboard and the empty plain text
        // differ in just this.
        const QString none;
        QTest::newRow("foreign plain text") << none << QByteArray() << "pasted words"
                                            << "Hello pasted words"
                                            << "------------------";
        QTest::newRow("plain text with braces that is not RTF")
            << none << QByteArray() << "{\\b not rtf}"
            << "Hello {\\b not rtf}"
            << "------------------";
        // RTF that arrives as plain text is read as RTF: "Hello " gives six plain characters,
        // "bold" four bold ones and " tail" five plain ones.
        QTest::newRow("RTF string as plain text")
            << none << QByteArray() << "{\\rtf1\\ansi {\\b bold} tail}"
            << "Hello bold tail"
            << "------xxxx-----";
        // Pasting nothing still removes the selected word, so "Hello " with its space is what
        // remains.
        QTest::newRow("empty clipboard") << none << QByteArray() << QString() << "Hello "
                                         << "------";
        QTest::newRow("empty plain text") << none << QByteArray() << ""
                                          << "Hello "
                                          << "------";
        QTest::newRow("RTF flavour taken before plain text")
            << "text/rtf" << QByteArray("{\\rtf1\\ansi rich}") << "poor"
            << "Hello rich"
            << "----------";
        QTest::newRow("application/rtf from another program")
            << "application/rtf" << QByteArray("{\\rtf1\\ansi other}") << "plain"
            << "Hello other"
            << "-----------";
        // The name of the flavour is not enough: its data must be RTF, otherwise the plain text is
        // used.
        QTest::newRow("text/richtext that is not RTF gives way to plain text")
            << "text/richtext" << QByteArray("<bold>x</bold>") << "plain"
            << "Hello plain"
            << "-----------";
    }

    void paste()
    {
        QFETCH(QString, flavour);
        QFETCH(QByteArray, flavourData);
        QFETCH(QString, plain);
        QFETCH(QString, text);
        QFETCH(QString, bold);
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("Hello world"));
        select(rtf, 6, 11);
        // With neither flavour to offer, the clipboard is emptied instead of being given a data
        // object without formats.
        if (flavour.isEmpty() && plain.isNull()) {
            systemClipboard().clear();
        } else {
            auto* data = new QMimeData;
            if (!flavour.isEmpty())
                data->setData(flavour, flavourData);
            if (!plain.isNull())
                data->setText(plain);
            // The clipboard takes ownership of data, so it is not deleted here.
            systemClipboard().setMimeData(data);
        }

        main->mnuEditPaste->trigger();

        QCOMPARE(rtf.toPlainText(), text);
        QCOMPARE(styleMask(*rtf.document(), "Bold"), bold);
    }

    // A field is kept whole: a selection that touches part of it is widened to its ends before the
    // cut, so no half of a page number stays behind.
    void cutOfPartOfAFieldTakesTheWholeField()
    {
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("Pagina  di 3"));
        QTextCursor c(rtf.document());
        // Position 7 lies between the two spaces, so the text becomes "Pagina 12 di 3". The shared
        // instruction and id mark both digits as one field.
        c.setPosition(7);
        QTextCharFormat field;
        field.setProperty(rtf::kept::FieldInstructionProperty, QStringLiteral("PAGE"));
        field.setProperty(rtf::kept::FieldIdProperty, 1);
        c.insertText(QStringLiteral("12"), field);
        select(rtf, 5, 8); // "a " and the first digit of the page number

        main->mnuEditCut->trigger();

        // The selection was "a 1", yet "a 12" is taken, leaving "Pagin" and " di 3".
        QCOMPARE(rtf.toPlainText(), QStringLiteral("Pagin di 3"));
        QCOMPARE(systemClipboard().text(), QStringLiteral("a 12"));
    }

    void cutRemovesOnlyWhatTheClipboardTook_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("text");
        QTest::newRow("clipboard takes it") << false << "Hello ";
        QTest::newRow("clipboard refuses it") << true << "Hello world";
    }

    // The text may be deleted only after the clipboard has accepted it; otherwise a refused cut
    // would lose the user's words.
    void cutRemovesOnlyWhatTheClipboardTook()
    {
        QFETCH(bool, refuse);
        QFETCH(QString, text);
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("Hello world"));
        select(rtf, 6, 11);
        FakeClipboard board;
        board.refuse = refuse;

        // The command is called directly because this form takes the clipboard as an argument,
        // which lets the fake one be passed in.
        clipboard::mnuEditCut(*main, board);

        QCOMPARE(rtf.toPlainText(), text);
        QCOMPARE(board.heldRtf.has_value(), !refuse);
        if (!refuse) {
            QVERIFY(rtf::isRtf(*board.heldRtf));
            QCOMPARE(board.heldText, QStringLiteral("world"));
        }
    }

    void cutOnTheSystemClipboard()
    {
        RichTextBox& rtf = activeText(*main);
        writeSample(rtf);
        select(rtf, 0, 5);
        click(toolkeys::Cut);
        QCOMPARE(rtf.toPlainText(), QString::fromUtf8("start\nCentred caffè"));
        QCOMPARE(systemClipboard().text(), QStringLiteral("Bold "));

        // Pastes at the end of "start". The piece must join that paragraph without bringing a
        // break, and the space after "Bold" must stay plain.
        select(rtf, 5, 5);
        main->mnuEditPaste->trigger();
        QCOMPARE(rtf.toPlainText(), QString::fromUtf8("startBold \nCentred caffè"));
        QCOMPARE(styleMask(*rtf.document(), "Bold"), QStringLiteral("-----xxxx-|-------------"));
    }

    void emptySelection_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Copy") << toolkeys::Copy;
        QTest::newRow("Cut") << toolkeys::Cut;
    }

    // With nothing selected, copy and cut still replace the clipboard: the earlier text goes and
    // an empty RTF document takes its place.
    void emptySelection()
    {
        QFETCH(QString, key);
        systemClipboard().setText(QStringLiteral("earlier"));
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("Hello world"));
        select(rtf, 3, 3);
        click(key);
        QCOMPARE(rtf.toPlainText(), QStringLiteral("Hello world"));
        QCOMPARE(systemClipboard().text(), QString());
        QVERIFY(rtf::isRtf(systemClipboard().mimeData()->data(QStringLiteral("text/rtf"))));
        // What it holds pastes as nothing.
        select(rtf, 0, 6);
        main->mnuEditPaste->trigger();
        // The selected "Hello " is replaced by nothing, which leaves "world".
        QCOMPARE(rtf.toPlainText(), QStringLiteral("world"));
    }

    void nothingToActOn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("browser");
        for (const char* key : {toolkeys::Cut, toolkeys::Copy, toolkeys::Paste}) {
            QTest::addRow("%s, no window", key) << key << false;
            QTest::addRow("%s, browser active", key) << key << true;
        }
    }

    // Runs the toolbar button and then the menu item for the same command when no document is
    // active, either because a browser-like window is in front or because no window is open.
    // Neither the clipboard nor the text may change.
    void nothingToActOn()
    {
        QFETCH(QString, key);
        QFETCH(bool, browser);
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("Hello world"));
        // Everything is selected so that a cut or paste wrongly reaching this document would
        // visibly alter it.
        selectAll(rtf);
        if (browser)
            openBrowserLike(*main);
        else
            main->mdiArea->closeAllSubWindows();
        // Set after the windows have changed, so that nothing done while closing them can disturb
        // the value.
        systemClipboard().setText(QStringLiteral("kept"));

        click(key);
        if (key == QLatin1String("Cut"))
            main->mnuEditCut->trigger();
        else if (key == QLatin1String("Copy"))
            main->mnuEditCopy->trigger();
        else
            main->mnuEditPaste->trigger();

        QCOMPARE(systemClipboard().text(), QStringLiteral("kept"));
        QVERIFY(!systemClipboard().mimeData()->hasFormat(QStringLiteral("text/rtf")));
        // The document is read only in the browser case; in the other its window has been closed
        // and the reference may no longer be valid.
        if (browser)
            QCOMPARE(rtf.toPlainText(), QStringLiteral("Hello world"));
        else
            QCOMPARE(main->mdiArea->subWindowList().size(), 0);
    }

    void shortcutsRunTheEditCommands()
    {
        // Shortcuts are delivered to the active window, so the keys must wait until this one has
        // become active.
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        RichTextBox& first = activeText(*main);
        writeSample(first);
        first.setFocus();
        // The editor has its own handling of these keys, which would give similar text. The counts
        // of 1 show that the menu commands ran, once for each key.
        QSignalSpy copies(main->mnuEditCopy, &QAction::triggered);
        QSignalSpy cuts(main->mnuEditCut, &QAction::triggered);
        QSignalSpy pastes(main->mnuEditPaste, &QAction::triggered);
        select(first, 0, 5);
        QTest::keyClick(&first, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(systemClipboard().text(), QStringLiteral("Bold "));
        // Positions 5 to 11 cover "start" and its break, so the cut joins the two paragraphs and
        // the paste at the beginning splits them again.
        select(first, 5, 11);
        QTest::keyClick(&first, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(systemClipboard().text(), QStringLiteral("start\n"));
        QCOMPARE(first.toPlainText(), QString::fromUtf8("Bold Centred caffè"));
        select(first, 0, 0);
        QTest::keyClick(&first, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(first.toPlainText(), QString::fromUtf8("start\nBold Centred caffè"));
        QCOMPARE(copies.count(), 1);
        QCOMPARE(cuts.count(), 1);
        QCOMPARE(pastes.count(), 1);
    }

    void dropTakesTheRtfFlavour()
    {
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("Hello"));
        // The two flavours carry different words, so the text shows which was used. The data
        // object lives on the stack and outlasts both events, which hold just a pointer to it.
        QMimeData data;
        data.setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1\\ansi dropped }"));
        data.setText(QStringLiteral("plain "));
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Drag events of a scroll area go to its viewport, and the enter event has to be accepted
        // before a drop makes sense.
        QApplication::sendEvent(rtf.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rtf.viewport(), &drop);
        // The point (1, 1) is at the top left corner, so the text lands before "Hello".
        QCOMPARE(rtf.toPlainText(), QStringLiteral("dropped Hello"));
    }

    // The editor's own paste must also recognise RTF offered as plain text, so the word arrives
    // without the markup, as it does from the menu.
    void editorTakesPlainTextAsThePasteCommandDoes()
    {
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("Hello world"));
        select(rtf, 6, 11);
        systemClipboard().setText(QStringLiteral("{\\rtf1\\ansi there}"));
        QVERIFY(rtf.canPaste());
        rtf.paste();
        QCOMPARE(rtf.toPlainText(), QStringLiteral("Hello there"));
    }
};

VANTOREL_TEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
