/*
 * Drives the toolbar's buttons in a real main window and checks what they do to the text, to the
 * button values and to the windows. A typical test prepares the text of the active document,
 * selects part of it, clicks a button and compares masks with one character per letter: x where
 * the style is set, - where it is not, | between paragraphs. Clicks trigger the button's action,
 * except that one test uses the mouse and one calls the handler directly. Each data row gets a new
 * main window, and cleanup waits until it is gone.
 */
#include "DocumentFixture.h"

#include <QToolButton>
#include <QtTest>

using namespace fixture;

class TestFormatting : public QObject
{
    Q_OBJECT

    MemorySettingsStore store;
    std::unique_ptr<frmMain> main;

    // Goes through the action, so the toolbar's own latching and the handler both run, with no
    // need for the button to be on screen.
    void click(const QString& key) { main->tbToolBar->Buttons(key).action()->trigger(); }

private slots:
    void init() { main = startMain(store); }

    void cleanup()
    {
        main.reset();
        QTRY_VERIFY(testsupport::visibleTopLevels().isEmpty());
    }

    void styleSwitch_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("before"); // over "Hello world"
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("valueBefore");
        QTest::addColumn<int>("valueAfter");
        QTest::newRow("Bold over plain text")
            << toolkeys::Bold << "-----------" << 0 << 11 << "xxxxxxxxxxx" << 0 << 1;
        QTest::newRow("Bold over text bold throughout")
            << toolkeys::Bold << "xxxxxxxxxxx" << 0 << 11 << "-----------" << 1 << 0;
        // The text is bold only in part, so it must stay as it is, yet the button must go from 1
        // to 0.
        QTest::newRow("Bold over partly bold text unchanged")
            << toolkeys::Bold << "xxxxx------" << 0 << 11 << "xxxxx------" << 1 << 0;
        // Anchor 11 and position 6 select "world", the letters 6 to 10.
        QTest::newRow("Italic over one word, selected backwards")
            << toolkeys::Italic << "-----------" << 11 << 6 << "------xxxxx" << 0 << 1;
        QTest::newRow("Underline over an underlined word in plain text")
            << toolkeys::Underline << "xxxxx------" << 0 << 5 << "-----------" << 1 << 0;
        // Letters 0 to 4 are selected and just 3 and 4 are underlined, so this too counts as
        // mixed; the underline on 5 to 7 lies outside the selection.
        QTest::newRow("Underline over partly underlined word unchanged")
            << toolkeys::Underline << "---xxxxx---" << 0 << 5 << "---xxxxx---" << 1 << 0;
    }

    void styleSwitch()
    {
        QFETCH(QString, key);
        QFETCH(QString, before);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, after);
        QFETCH(int, valueBefore);
        QFETCH(int, valueAfter);
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("Hello world"));
        applyMask(*rtf.document(), key, before);
        select(rtf, start, end);
        // Selecting has already written the buttons to match the text. The value is set again
        // after it, so that a row starts from its own valueBefore: for the partly bold text the
        // selection gives 0 and the row wants 1.
        main->tbToolBar->Buttons(key).setValue(valueBefore);

        click(key);

        QCOMPARE(styleMask(*rtf.document(), key), after);
        QCOMPARE(main->tbToolBar->Buttons(key).Value(), valueAfter);
        // The other styles are left alone.
        for (const QString& other :
             {QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Underline")}) {
            if (other != key)
                QCOMPARE(styleMask(*rtf.document(), other), QStringLiteral("-----------"));
        }
        // Anchor and position are compared apart, so a selection made backwards must stay
        // backwards.
        QCOMPARE(rtf.textCursor().anchor(), start);
        QCOMPARE(rtf.textCursor().position(), end);
    }

    void insertionPointTakesTheStyle()
    {
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("Hello"));
        // No letters are selected, so the click can change just the style of what is typed next:
        // "Hello" stays plain and "abc" comes out italic.
        select(rtf, 5, 5);
        click(toolkeys::Italic);
        QCOMPARE(main->tbToolBar->Buttons(toolkeys::Italic).Value(), 1);
        QCOMPARE(rtf.SelItalic(), TriState::Set);
        QTest::keyClicks(&rtf, QStringLiteral("abc"));
        QCOMPARE(rtf.toPlainText(), QStringLiteral("Helloabc"));
        QCOMPARE(styleMask(*rtf.document(), "Italic"), QStringLiteral("-----xxx"));

        // The second click switches it off for what is typed next; the three italic letters before
        // it stay.
        click(toolkeys::Italic);
        QCOMPARE(main->tbToolBar->Buttons(toolkeys::Italic).Value(), 0);
        QTest::keyClicks(&rtf, QStringLiteral("d"));
        QCOMPARE(styleMask(*rtf.document(), "Italic"), QStringLiteral("-----xxx-"));
    }

    void nothingToFormat_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("browser");      // else no child window at all
        QTest::addColumn<QList<int>>("values"); // Bold .. Align Right after the click
        // A clicked style button must stay at 1 as well: without a document the handler writes
        // nothing, and a plain button does not latch.
        const QList<int> untouched{1, 1, 1, 0, 0, 0};
        QTest::newRow("Bold, no window") << toolkeys::Bold << false << untouched;
        QTest::newRow("Italic, browser active") << toolkeys::Italic << true << untouched;
        QTest::newRow("Underline, no window") << toolkeys::Underline << false << untouched;
        QTest::newRow("Underline, browser active") << toolkeys::Underline << true << untouched;
        // The toolbar latches a group button by itself; the handler adds nothing.
        QTest::newRow("Align Right, no window")
            << toolkeys::AlignRight << false << QList<int>{1, 1, 1, 0, 0, 1};
        QTest::newRow("Center, browser active")
            << toolkeys::Center << true << QList<int>{1, 1, 1, 0, 1, 0};
        QTest::newRow("Align Left, browser active")
            << toolkeys::AlignLeft << true << QList<int>{1, 1, 1, 1, 0, 0};
    }

    void nothingToFormat()
    {
        QFETCH(QString, key);
        QFETCH(bool, browser);
        QFETCH(QList<int>, values);
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("one\ntwo"));
        selectAll(rtf);
        if (browser)
            openBrowserLike(*main);
        else
            main->mdiArea->closeAllSubWindows();
        // Set last, because selecting the text above writes the buttons itself.
        setButtonValues(*main, {1, 1, 1, 0, 0, 0});

        click(key);

        QCOMPARE(buttonValues(*main), values);
        // Without the browser the document was closed, so its text box is read in this branch
        // alone.
        if (browser) {
            for (const char* style : {"Bold", "Italic", "Underline"})
                QCOMPARE(styleMask(*rtf.document(), style), QStringLiteral("---|---"));
            QCOMPARE(blockAlignment(*rtf.document(), 0), Qt::AlignLeft);
            QCOMPARE(blockAlignment(*rtf.document(), 1), Qt::AlignLeft);
        } else {
            QCOMPARE(main->mdiArea->subWindowList().size(), 0);
        }
    }

    // Home, then Shift+Down: the whole first line, up to the very start of the second.
    void alignmentOfALineSelectedToTheNextOne_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("Center") << "Center" << int(Qt::AlignHCenter);
        QTest::newRow("Align Right") << "Align Right" << int(Qt::AlignRight);
    }

    void alignmentOfALineSelectedToTheNextOne()
    {
        QFETCH(QString, key);
        QFETCH(int, expected);
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("first line\nsecond line\nthird line"));
        rtf.setFocus();
        // Ctrl+Home goes to the start of the text, so Shift+Down ends at column 0 of the second
        // line: 11 characters, the line break included.
        QTest::keyClick(rtf.viewport(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(rtf.viewport(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(rtf.SelText(), QStringLiteral("first line\n"));

        click(key);

        QCOMPARE(blockAlignment(*rtf.document(), 0), Qt::Alignment(expected));
        QCOMPARE(blockAlignment(*rtf.document(), 1), Qt::AlignLeft);
        QCOMPARE(blockAlignment(*rtf.document(), 2), Qt::AlignLeft);
        // The selection ends at the start of the second paragraph, which is left-aligned; a value
        // here means that paragraph is not counted and the alignment is not mixed.
        QVERIFY(rtf.SelAlignment().has_value());
    }

    void alignment_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("initial");  // Qt::Alignment of all four paragraphs
        QTest::addColumn<int>("expected"); // of the three the selection touches
        QTest::newRow("Center over three paragraphs")
            << toolkeys::Center << int(Qt::AlignLeft) << int(Qt::AlignHCenter);
        QTest::newRow("Align Right over three paragraphs")
            << toolkeys::AlignRight << int(Qt::AlignLeft) << int(Qt::AlignRight);
        QTest::newRow("Align Left over centred paragraphs")
            << toolkeys::AlignLeft << int(Qt::AlignHCenter) << int(Qt::AlignLeft);
    }

    void alignment()
    {
        QFETCH(QString, key);
        QFETCH(int, initial);
        QFETCH(int, expected);
        RichTextBox& rtf = activeText(*main);
        // Here "one" takes 0 to 2, "two" 4 to 6 and "three" 8 to 12, so a selection from 1 to 10
        // touches three paragraphs and leaves "four" out.
        rtf.setPlainText(QStringLiteral("one\ntwo\nthree\nfour"));
        for (int b = 0; b < 4; ++b)
            alignBlock(*rtf.document(), b, Qt::Alignment(initial));
        // From inside the first paragraph to inside the third.
        select(rtf, 1, 10);
        // The selection is plain, so it left Bold at 0; a 1 here shows whether an alignment click
        // writes the style buttons too.
        main->tbToolBar->Buttons(toolkeys::Bold).setValue(1);
        // The alignment buttons are entries 3 to 5 of the list; entries 0 to 2 keep the values
        // read here.
        QList<int> values = buttonValues(*main);

        click(key);

        for (int b = 0; b < 3; ++b)
            QCOMPARE(blockAlignment(*rtf.document(), b), Qt::Alignment(expected));
        QCOMPARE(blockAlignment(*rtf.document(), 3), Qt::Alignment(initial));
        QCOMPARE(rtf.toPlainText(), QStringLiteral("one\ntwo\nthree\nfour"));
        // Only the toolbar's own latching changes a button.
        for (int i = 3; i < 6; ++i)
            values[i] = formattingKeys()[i] == key ? 1 : 0;
        QCOMPARE(buttonValues(*main), values);
    }

    void keysCompareWhole_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("lower-case bold") << "bold";
        QTest::newRow("lower-case new") << "new";
        QTest::newRow("Align left with small l") << "Align left";
        QTest::newRow("trailing space") << "Bold ";
        QTest::newRow("empty") << "";
    }

    void keysCompareWhole()
    {
        QFETCH(QString, key);
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("text"));
        selectAll(rtf);
        // A button outside the toolbar, handed straight to the handler, so that a key no toolbar
        // button has can be tried.
        ToolbarButton stray(key, ButtonStyle::Plain, nullptr);
        const QList<int> values = buttonValues(*main);
        main->tbToolBar_ButtonClick(stray);
        // A key matched without regard to case would make "new" open a second window.
        QCOMPARE(main->mdiArea->subWindowList().size(), 1);
        QCOMPARE(styleMask(*rtf.document(), "Bold"), QStringLiteral("----"));
        QCOMPARE(blockAlignment(*rtf.document(), 0), Qt::AlignLeft);
        QCOMPARE(buttonValues(*main), values);
        QCOMPARE(stray.Value(), 0);
    }

    void newMakesTheNextDocument()
    {
        click(toolkeys::New);
        QCOMPARE(main->mdiArea->subWindowList().size(), 2);
        QCOMPARE(main->ActiveForm()->windowTitle(), QStringLiteral("Document 2"));
        // Toolbar and menu draw on one count: this makes Document 3, so the next click makes
        // Document 4.
        main->mnuFileNew->trigger();
        click(toolkeys::New);
        QCOMPARE(main->ActiveForm()->windowTitle(), QStringLiteral("Document 4"));
    }

    // Clicked with the mouse, as the user does.
    void groupButtonsLatchPlainOnesDoNot()
    {
        // With no document the handler has nothing to write, so the values show the toolbar's own
        // latching alone.
        main->mdiArea->closeAllSubWindows();
        Toolbar& tb = *main->tbToolBar;
        const auto press = [&](const char* key) {
            QWidget* w = tb.widgetForAction(tb.Buttons(QString::fromLatin1(key)).action());
            // A failed check returns from the lambda, so no click is sent to a missing widget.
            QVERIFY(w);
            QTest::mouseClick(w, Qt::LeftButton);
        };
        press(toolkeys::Center);
        QCOMPARE(buttonValues(*main), (QList<int>{0, 0, 0, 0, 1, 0}));
        press(toolkeys::Center);
        QCOMPARE(buttonValues(*main), (QList<int>{0, 0, 0, 0, 1, 0}));
        press(toolkeys::AlignLeft);
        QCOMPARE(buttonValues(*main), (QList<int>{0, 0, 0, 1, 0, 0}));
        press(toolkeys::Bold);
        press(toolkeys::Underline);
        QCOMPARE(buttonValues(*main), (QList<int>{0, 0, 0, 1, 0, 0}));
        for (const char* key : {toolkeys::Bold, toolkeys::Underline}) {
            auto* w = qobject_cast<QToolButton*>(tb.widgetForAction(tb.Buttons(key).action()));
            QVERIFY(w && !w->isChecked());
        }

        // With a document the plain button shows what the handler wrote.
        main->CreateDocumentWindow();
        RichTextBox& rtf = activeText(*main);
        rtf.setPlainText(QStringLiteral("word"));
        selectAll(rtf);
        press(toolkeys::Bold);
        QCOMPARE(tb.Buttons(toolkeys::Bold).Value(), 1);
        QVERIFY(tb.Buttons(toolkeys::Bold).action()->isChecked());
        QCOMPARE(rtf.SelBold(), TriState::Set);
    }
};

VANTOREL_TEST_MAIN(TestFormatting)
#include "tst_formatting.moc"
