/*
 * Checks that the toolbar's formatting buttons follow the selection in a text box, and that the
 * box keeps its place in its window when the window is resized or minimised. QtTest runs init and
 * cleanup around each test function and data row, so a row gets a new main window while the
 * settings store is shared. The selection tests set the buttons to known values, move the
 * selection and read the buttons back; the layout tests compare the box with an area worked out
 * from the window's inner size in twips.
 */
#include "DocumentFixture.h"
#include "controls/Twips.h"

#include <QSignalSpy>
#include <QtTest>

using namespace fixture;

namespace {
// "Bold words plain\nCentred line\nRight line": "Bold words " bold, "Bold" italic, "words"
// underlined; the paragraphs left, centred and right.
void writeSample(RichTextBox& rtf)
{
    rtf.setPlainText(QStringLiteral("Bold words plain\nCentred line\nRight line"));
    applyMask(*rtf.document(), "Bold", QStringLiteral("xxxxxxxxxxx"));
    applyMask(*rtf.document(), "Italic", QStringLiteral("xxxx"));
    applyMask(*rtf.document(), "Underline", QStringLiteral("-----xxxxx"));
    alignBlock(*rtf.document(), 1, Qt::AlignHCenter);
    alignBlock(*rtf.document(), 2, Qt::AlignRight);
}

// The box is expected 100 twips from each edge, so it loses 200 in each direction: an inner area
// of 6000 by 4000 leaves 5800 by 3800. The sizes are read from the window at the call, so call it
// after the resize.
QRect expectedArea(const frmDocument& doc)
{
    return twips::toPixels(100, 100, doc.ScaleWidth() - 200, doc.ScaleHeight() - 200);
}
} // namespace

class TestDocument : public QObject
{
    Q_OBJECT

    MemorySettingsStore store;
    std::unique_ptr<frmMain> main;

private slots:
    void init() { main = startMain(store); }

    void cleanup()
    {
        main.reset();
        // Retries while events are handled, since a window may go only after a deferred delete;
        // one left over would otherwise reach the next test.
        QTRY_VERIFY(testsupport::visibleTopLevels().isEmpty());
    }

    void mirrorsTheSelection_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("values"); // Bold, Italic, Underline, Left, Center, Right
        QTest::newRow("bold italic word") << 0 << 4 << QList<int>{1, 1, 0, 1, 0, 0};
        QTest::newRow("bold throughout, italic in part") << 0 << 11 << QList<int>{1, 0, 0, 1, 0, 0};
        QTest::newRow("bold underlined word") << 5 << 10 << QList<int>{1, 0, 1, 1, 0, 0};
        // Positions 5 to 16 are "words plain": bold and underline each stop partway, and a style
        // set only in part shows as 0.
        QTest::newRow("partly bold") << 5 << 16 << QList<int>{0, 0, 0, 1, 0, 0};
        // The first line is 0 to 15 with its break at 16, so 12 to 20 spans a left and a centred
        // paragraph; mixed alignment leaves all three alignment buttons at 0.
        QTest::newRow("left and centred paragraphs") << 12 << 20 << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("centred and right paragraphs, backwards")
            << 35 << 20 << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("insertion point in the centred paragraph")
            << 20 << 20 << QList<int>{0, 0, 0, 0, 1, 0};
        QTest::newRow("insertion point in the right-aligned paragraph")
            << 33 << 33 << QList<int>{0, 0, 0, 0, 0, 1};
        QTest::newRow("insertion point after a bold italic letter")
            << 2 << 2 << QList<int>{1, 1, 0, 1, 0, 0};
        // The selection holds no character of the paragraph at whose start it ends.
        QTest::newRow("centred line up to the start of the next")
            << 17 << 30 << QList<int>{0, 0, 0, 0, 1, 0};
        QTest::newRow("centred line back from the start of the next")
            << 30 << 17 << QList<int>{0, 0, 0, 0, 1, 0};
        // This selects just the line break at 16, which belongs to the first paragraph, so Left is
        // expected.
        QTest::newRow("end of the first line to the start of the centred one")
            << 16 << 17 << QList<int>{0, 0, 0, 1, 0, 0};
    }

    void mirrorsTheSelection()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QList<int>, values);
        RichTextBox& rtf = activeText(*main);
        writeSample(rtf);
        // Start from a selection that matches no row, so the select below is a real change and the
        // signal is sent.
        selectAll(rtf);
        // The opposite of what is expected, so that every button must be written.
        QList<int> opposite;
        for (int v : values)
            opposite << 1 - v;
        setButtonValues(*main, opposite);
        QSignalSpy changes(&rtf, &RichTextBox::SelChange);

        select(rtf, anchor, position);

        QVERIFY(changes.count() >= 1);
        QCOMPARE(buttonValues(*main), values);
    }

    void mirrorWritesFromAWindowThatIsNotActive()
    {
        RichTextBox& first = activeText(*main);
        writeSample(first);
        main->CreateDocumentWindow();
        QVERIFY(&activeText(*main) != &first);
        // Switching windows leaves the buttons alone.
        setButtonValues(*main, {0, 0, 0, 0, 0, 0});
        select(first, 0, 4);
        QCOMPARE(buttonValues(*main), (QList<int>{1, 1, 0, 1, 0, 0}));
        main->mdiArea->activateNextSubWindow();
        QCOMPARE(&activeText(*main), &first);
        QCOMPARE(buttonValues(*main), (QList<int>{1, 1, 0, 1, 0, 0}));
    }

    void newWindowLayout()
    {
        frmDocument* doc = activeDocument(*main);
        QVERIFY(doc->width() > 0);
        QCOMPARE(doc->rtfText->geometry(), expectedArea(*doc));
        // In twips, the wrap margin is the box width less 400. The wrap width Qt uses is the same
        // distance in pixels.
        QCOMPARE(doc->rtfText->RightMargin(), doc->rtfText->Width() - 400);
        QCOMPARE(doc->rtfText->lineWrapMode(), QTextEdit::FixedPixelWidth);
        QCOMPARE(doc->rtfText->lineWrapColumnOrWidth(),
                 twips::toPixelsX(doc->rtfText->Width() - 400));
    }

    void resizes_data()
    {
        QTest::addColumn<double>("width"); // the window's inner area, twips
        QTest::addColumn<double>("height");
        QTest::newRow("wide") << 9000.0 << 6000.0;
        QTest::newRow("narrow and low") << 2000.0 << 1500.0;
        // About 550 less 200 leaves a box of 350, and 350 less 400 is below zero, so the old wrap
        // margin must stay.
        QTest::newRow("narrower than the wrap distance") << 550.0 << 2000.0;
        QTest::newRow("smaller than the margins") << 150.0 << 2000.0;
        QTest::newRow("lower than the margins") << 3000.0 << 150.0;
    }

    // A window of its own, so that no frame or minimum size stands between the size asked and
    // the inner area.
    void resizes()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        auto* doc = new frmDocument;
        doc->resize(twips::toPixels(0, 0, 6000, 4000).size());
        doc->show();
        QVERIFY(QTest::qWaitForWindowExposed(doc));
        RichTextBox& rtf = *doc->rtfText;
        QCOMPARE(rtf.geometry(), expectedArea(*doc));
        const QRect before = rtf.geometry();
        const double marginBefore = rtf.RightMargin();

        doc->resize(twips::toPixels(0, 0, width, height).size());
        QCOMPARE(doc->size(), twips::toPixels(0, 0, width, height).size());

        // One direction being too small is enough to keep both the old position and the old size.
        const bool fits = doc->ScaleWidth() >= 200 && doc->ScaleHeight() >= 200;
        QCOMPARE(rtf.geometry(), fits ? expectedArea(*doc) : before);
        const double margin = rtf.Width() - 400;
        QCOMPARE(rtf.RightMargin(), margin >= 0 ? margin : marginBefore);
        // Closed here because no main window owns it, and cleanup waits until no window is
        // visible.
        doc->close();
    }

    void minimisingLeavesTheTextAlone()
    {
        frmDocument* doc = activeDocument(*main);
        QMdiSubWindow* sub = main->mdiArea->currentSubWindow();
        // The size given includes the frame of the child window, so the expected area is taken
        // from the document's own inner size.
        sub->resize(twips::toPixels(0, 0, 5000, 3000).size());
        QCOMPARE(doc->rtfText->geometry(), expectedArea(*doc));
        const QRect before = doc->rtfText->geometry();
        const double margin = doc->rtfText->RightMargin();

        sub->showMinimized();
        QTRY_VERIFY(sub->isMinimized());
        QCOMPARE(doc->rtfText->geometry(), before);
        QCOMPARE(doc->rtfText->RightMargin(), margin);

        sub->showNormal();
        QTRY_VERIFY(!sub->isMinimized() && doc->isVisible());
        QCOMPARE(doc->rtfText->geometry(), expectedArea(*doc));
        QCOMPARE(doc->rtfText->RightMargin(), doc->rtfText->Width() - 400);
    }
};

VANTOREL_TEST_MAIN(TestDocument)
#include "tst_document.moc"
