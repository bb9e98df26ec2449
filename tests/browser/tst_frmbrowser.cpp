/*
 * Runs the browser window against a scripted control that records the commands it receives and
 * lets the test raise the control's events by hand. A test opens the window, acts through the
 * address box, the toolbar or the control, then compares the recorded calls with the address
 * history, the caption and the timer that serves as busy indicator. The history changes when a
 * navigation completes, not when it is requested, and the caption and indicator settle on a timer
 * tick, so several checks wait. The window and control pointers are shared members: they are set
 * anew by the tests that use them, and cleanup destroys the window between tests.
 */
#include "browser/ComboBox.h"
#include "browser/NullWebBrowser.h"
#include "browser/frmBrowser.h"
#include "controls/Toolbar.h"
#include "controls/Twips.h"
#include "support/ComboBoxEntries.h"
#include "support/ScriptedWebBrowser.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {
// The caption the window carries until a page name or "Working..." replaces it.
const QString DesignCaption = QStringLiteral("Korvane ZIVUVOZIRAD 2.5");
const QString A = QStringLiteral("http://a.example/");
const QString B = QStringLiteral("http://b.example/");
const QString C = QStringLiteral("http://c.example/");

QStringList entries(const frmBrowser& w)
{
    return testsupport::entries(*w.cboAddress);
}
} // namespace

class tst_frmBrowser : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<frmBrowser> window;
    // The tests do not delete the control. Treat the pointer as valid while the window made with
    // it exists.
    ScriptedWebBrowser* control = nullptr;

    // The address is set before Show. When this returns, a non-empty one is already the sole
    // history entry and the control has recorded its Navigate.
    frmBrowser& open(const QString& start)
    {
        control = new ScriptedWebBrowser;
        window = std::make_unique<frmBrowser>(control);
        window->StartingAddress = start;
        window->Show();
        return *window;
    }
    // The timer is the indicator's state: running means busy.
    bool indicatorOn() const { return window->timTimer->isActive(); }
    // Triggers the button's action directly, so neither the mouse nor the window's focus is
    // involved.
    void click(const QString& key) { window->tbToolBar->Buttons(key).action()->trigger(); }

private slots:
    void cleanup()
    {
        // Destroyed first, so that the check below finds windows left behind by the test and not
        // the one it opened on purpose.
        window.reset();
        QCOMPARE(testsupport::visibleTopLevels(), QStringList());
    }

    void history_data()
    {
        QTest::addColumn<QString>("start");
        // Each step: "page <url>" completes a top-level navigation there, "frame" a frame's.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("start page reached as set")
            << A << QStringList{"page " + A} << QStringList{A};
        // Traced: A gives [A], B goes on top for [B, A], and A returns to the top for [A, B]
        // instead of being listed twice.
        QTest::newRow("A, B, A leaves A, B")
            << A << QStringList{"page " + A, "page " + B, "page " + A} << QStringList{A, B};
        // The start entry is made before the page arrives. When B completes instead of A, it goes
        // above, giving [B, A].
        QTest::newRow("redirect keeps the starting address below")
            << A << QStringList{"page " + B} << QStringList{B, A};
        // Addresses are compared exactly, so the typed form and the form the control reports stay
        // as two entries.
        QTest::newRow("letter case makes another entry")
            << "http://A.example/Page" << QStringList{"page http://a.example/Page"}
            << QStringList{"http://a.example/Page", "http://A.example/Page"};
        QTest::newRow("trailing character makes another entry")
            << "http://a.example" << QStringList{"page http://a.example/"}
            << QStringList{"http://a.example/", "http://a.example"};
        // The frame's own address must not enter the list. The window takes the control's current
        // page, B, which is on top already, so [B, A] stays.
        QTest::newRow("a frame's notification records the top page again")
            << A << QStringList{"page " + A, "page " + B, "frame"} << QStringList{B, A};
        // Traced: [A], [B, A], [C, B, A], then B moves up from the middle and leaves [B, C, A].
        QTest::newRow("going back moves the earlier page to the top")
            << A << QStringList{"page " + A, "page " + B, "page " + C, "page " + B}
            << QStringList{B, C, A};
    }

    void history()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        frmBrowser& w = open(start);
        QCOMPARE(entries(w), QStringList{start});
        for (const QString& step : steps) {
            if (step == QLatin1String("frame"))
                control->frameComplete(QStringLiteral("http://frame.example/ad"));
            else
                control->complete(step.section(' ', 1), QStringLiteral("title"));
            // Holds after a frame's step too, where the address passed to the event differs from
            // the control's own url.
            QCOMPARE(w.cboAddress->Text(), control->url);
        }
        QCOMPARE(entries(w), expected);
        // The history rewrite navigated nowhere.
        QCOMPARE(control->calls, QStringList{"Navigate " + start});
    }

    void clickInsideNavigateCompleteDoesNotNavigate()
    {
        frmBrowser& w = open(A);
        QSignalSpy clicks(w.cboAddress, &ComboBox::Click);
        control->complete(B, QStringLiteral("B"));
        // Completing the page rewrites the list and selects an entry, which raises Click as a
        // user's choice would. The window has to tell the two apart, or each arrival would start
        // another navigation.
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(control->calls, QStringList{"Navigate " + A});
        // The flag is down again: a list choice afterwards navigates.
        w.cboAddress->setListIndex(1);
        QCOMPARE(control->calls.last(), "Navigate " + A);
    }

    void eventsRaisedFromInsideTheControl()
    {
        frmBrowser& w = open(QString());
        // The hook raises events while the window is still inside its own call to the control:
        // Navigate completes before it returns, and Stop reports the end of the download. The
        // window's state must come out right for this nested order too.
        control->inside = [this](const QString& method) {
            if (method.startsWith(QLatin1String("Navigate")))
                control->complete(method.section(' ', 1), QStringLiteral("Reached at once"));
            else if (method == QLatin1String("Stop"))
                control->downloadComplete();
        };
        w.cboAddress->setText(B);
        QTest::keyClick(w.cboAddress, Qt::Key_Return);
        QCOMPARE(entries(w), QStringList{B});
        QCOMPARE(w.Caption(), QStringLiteral("Reached at once"));
        control->name = QStringLiteral("Stopped");
        click(QStringLiteral("Stop"));
        QCOMPARE(w.Caption(), QStringLiteral("Stopped"));
        // The indicator must be off although the download event came in the middle of the Stop
        // command.
        QVERIFY(!indicatorOn());
    }

    void indicatorAndCaption_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("indicator");
        QTest::addColumn<QString>("caption");
        QTest::newRow("load, just after Navigate") << "load" << true << true << DesignCaption;
        QTest::newRow("Enter in the address box") << "enter" << true << true << DesignCaption;
        QTest::newRow("Refresh button") << "Refresh" << true << true << DesignCaption;
        // Stop switches the indicator off at once, even though the control still reports busy.
        QTest::newRow("Stop button while loading") << "Stop" << true << false << "Shown page";
        // A tick with the control busy keeps the indicator running and shows a working text; with
        // the control idle, as in the next row, it shows the page's name and ends.
        QTest::newRow("tick while busy") << "tick" << true << true << "Working...";
        QTest::newRow("tick when done") << "tick" << false << false << "Shown page";
        // The end of a download updates the caption but leaves the timer running; switching it off
        // is left to a later tick.
        QTest::newRow("download complete") << "download" << true << true << "Shown page";
    }

    void indicatorAndCaption()
    {
        QFETCH(QString, action);
        QFETCH(bool, busy);
        QFETCH(bool, indicator);
        QFETCH(QString, caption);
        // Only the "load" row starts with an address. The others start empty, so no navigation has
        // begun before their own action.
        frmBrowser& w = open(action == QLatin1String("load") ? A : QString());
        QCOMPARE(w.Caption(), DesignCaption);
        // Set after the window has opened and before the action, so the action is the first thing
        // to meet these values.
        control->busy = busy;
        control->name = QStringLiteral("Shown page");
        if (action == QLatin1String("enter")) {
            w.cboAddress->setText(A);
            QTest::keyClick(w.cboAddress, Qt::Key_Return);
        } else if (action == QLatin1String("tick")) {
            w.timTimer->start();
            // The tick comes from the running timer, so the caption is awaited and not read at
            // once.
            QTRY_COMPARE_WITH_TIMEOUT(w.Caption(), caption, 10000);
        } else if (action == QLatin1String("download")) {
            w.timTimer->start();
            control->downloadComplete();
        } else if (action != QLatin1String("load")) {
            // For the remaining rows the action's name is also the toolbar button's key; "load"
            // needs nothing more, as opening the window was its action.
            click(action);
        }
        QCOMPARE(w.Caption(), caption);
        QCOMPARE(indicatorOn(), indicator);
    }

    void toolbarButtons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("call");
        QTest::newRow("Back") << "Back"
                              << "GoBack";
        QTest::newRow("Forward") << "Forward"
                                 << "GoForward";
        QTest::newRow("Refresh") << "Refresh"
                                 << "Refresh";
        // Home is the page the control itself calls home, not the starting address.
        QTest::newRow("Home, the control's own page") << "Home"
                                                      << "GoHome";
        QTest::newRow("Search") << "Search"
                                << "GoSearch";
        QTest::newRow("Stop") << "Stop"
                              << "Stop";
    }

    void toolbarButtons()
    {
        QFETCH(QString, key);
        QFETCH(QString, call);
        frmBrowser& w = open(A);
        ToolbarButton& button = w.tbToolBar->Buttons(key);
        QCOMPARE(button.Style(), ButtonStyle::Plain);
        QCOMPARE(button.action()->toolTip(), key);
        click(key);
        // One click makes one call: after the Navigate from opening there is the button's command
        // and nothing else.
        QCOMPARE(control->calls, (QStringList{"Navigate " + A, call}));
        // A plain button does not stay pressed.
        QCOMPARE(button.Value(), 0);
    }

    void refusedToolbarCommandEndsAtNextTick()
    {
        frmBrowser& w = open(QString());
        // Set after opening, so the refusal hits the click and not the window's start.
        control->refused = {QStringLiteral("GoBack")};
        control->name = QStringLiteral("Still shown");
        click(QStringLiteral("Back"));
        QVERIFY(indicatorOn());
        // The refusal itself does not clear the indicator; a timer tick does, and it also puts the
        // page's name in the caption.
        QTRY_VERIFY_WITH_TIMEOUT(!indicatorOn(), 10000);
        QCOMPARE(w.Caption(), QStringLiteral("Still shown"));
    }

    void refusedNavigationChangesNothing_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("typed, Enter") << true;
        QTest::newRow("chosen from the list") << false;
    }

    void refusedNavigationChangesNothing()
    {
        QFETCH(bool, byEnter);
        frmBrowser& w = open(A);
        control->complete(A, QStringLiteral("Page A"));
        // The history is now [B, A], so index 1 in the list case below is A.
        control->complete(B, QStringLiteral("Page B"));
        control->refused = {QStringLiteral("Navigate")};
        if (byEnter) {
            w.cboAddress->setText(QStringLiteral("http://refused.example/"));
            QTest::keyClick(w.cboAddress, Qt::Key_Return);
        } else {
            w.cboAddress->setListIndex(1);
        }
        // A refused command is still recorded, so the last call shows that the navigation was
        // tried.
        QCOMPARE(control->calls.last(),
                 byEnter ? QStringLiteral("Navigate http://refused.example/") : "Navigate " + A);
        // The typed address does not enter the list, and choosing A does not move it to the top,
        // because no navigation completed.
        QCOMPARE(entries(w), (QStringList{B, A}));
        QVERIFY(indicatorOn());
        QTRY_VERIFY_WITH_TIMEOUT(!indicatorOn(), 10000);
        QCOMPARE(w.Caption(), QStringLiteral("Page B"));
    }

    void refusedStartingAddressLeavesTheWindowOpen()
    {
        control = new ScriptedWebBrowser;
        // The refusal has to be in place before Show sends the first Navigate, so the window is
        // built here and not by open().
        control->refused = {QStringLiteral("Navigate")};
        window = std::make_unique<frmBrowser>(control);
        window->StartingAddress = QStringLiteral("nowhere");
        window->Show();
        QVERIFY(window->isVisible());
        QCOMPARE(window->cboAddress->Text(), QStringLiteral("nowhere"));
        // The starting address is listed even though it was refused, since it is entered without
        // waiting for a completed page.
        QCOMPARE(entries(*window), QStringList{"nowhere"});
        QVERIFY(indicatorOn());
        QTRY_VERIFY_WITH_TIMEOUT(!indicatorOn(), 10000);
    }

    void enterNavigatesTheTextAsTyped()
    {
        frmBrowser& w = open(A);
        // Ordinary keys must not navigate; the sole call is still the one from opening.
        QTest::keyClicks(w.cboAddress, QStringLiteral("Ht"));
        QCOMPARE(control->calls, QStringList{"Navigate " + A});
        w.cboAddress->setText(QStringLiteral(" HTTP://B.example/x "));
        QTest::keyClick(w.cboAddress, Qt::Key_Return);
        // Two spaces follow "Navigate": one separates the recorded argument, the other belongs to
        // the typed text, which is passed on untrimmed and in its own letter case.
        QCOMPARE(control->calls.last(), QStringLiteral("Navigate  HTTP://B.example/x "));
        // It enters the history only when the navigation completes.
        QCOMPARE(entries(w), QStringList{A});
        QCOMPARE(w.cboAddress->Text(), QStringLiteral(" HTTP://B.example/x "));
    }

    void choosingFromTheListNavigatesAtOnce()
    {
        frmBrowser& w = open(A);
        control->complete(A, QStringLiteral("A"));
        control->complete(B, QStringLiteral("B"));
        w.cboAddress->setFocus();
        // The list is [B, A] with B selected, so Down moves to A. That choice counts as a Click
        // without the popup being opened.
        QTest::keyClick(w.cboAddress, Qt::Key_Down);
        QCOMPARE(control->calls.last(), "Navigate " + A);
        QVERIFY(indicatorOn());
    }

    void typedTextIsReplacedWhenTheNavigationCompletes()
    {
        frmBrowser& w = open(A);
        w.cboAddress->setText(QStringLiteral("half-typ"));
        // The arriving page overwrites text the user has not finished typing.
        control->complete(A, QStringLiteral("A"));
        QCOMPARE(w.cboAddress->Text(), A);
    }

    void emptyStartingAddress()
    {
        frmBrowser& w = open(QString());
        QVERIFY(w.isVisible());
        // With no starting address the box keeps its design-time text, which is not an entry: the
        // list stays empty.
        QCOMPARE(w.cboAddress->Text(), QStringLiteral("Combo1"));
        QCOMPARE(w.cboAddress->ListCount(), 0);
        QCOMPARE(w.Caption(), DesignCaption);
        QVERIFY(!indicatorOn());
        QVERIFY(control->calls.isEmpty());
    }

    void layout()
    {
        frmBrowser& w = open(QString());
        const QLabel& label = *w.lblAddress;
        QCOMPARE(label.text(), QStringLiteral("&Address:"));
        QCOMPARE(label.buddy(), w.cboAddress);
        // Positions are given in twips and converted separately for x and y, as the two scales may
        // differ.
        QCOMPARE(w.cboAddress->pos(), QPoint(twips::toPixelsX(50), twips::toPixelsY(330)));
        QCOMPARE(w.brwWebBrowser->pos(), QPoint(twips::toPixelsX(50), twips::toPixelsY(1215)));
        // The address strip starts at 540 and is 675 high, so it ends at 1215, where the browser
        // begins. Change one of these numbers and the others must follow.
        QCOMPARE(w.picAddress->geometry(),
                 QRect(0, twips::toPixelsY(540), w.width(), twips::toPixelsY(675)));

        w.resize(twips::toPixelsX(9000), twips::toPixelsY(7000));
        QCOMPARE(w.cboAddress->width(), twips::toPixelsX(w.ScaleWidth() - 100));
        QCOMPARE(w.brwWebBrowser->width(), twips::toPixelsX(w.ScaleWidth() - 100));
        // What remains below the browser's top, less a margin of 100: a ScaleHeight of 7000 leaves
        // 7000 - 1215 - 100 = 5685 twips.
        QCOMPARE(w.brwWebBrowser->height(), twips::toPixelsY(w.ScaleHeight() - 1215 - 100));
        QCOMPARE(w.brwWebBrowser->pos(), QPoint(twips::toPixelsX(50), twips::toPixelsY(1215)));
    }

    void negativeSizesAreRefusedAndSkipped_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("widthsKept");
        QTest::addColumn<bool>("heightKept");
        // A width of 60 less 100 is -40, which is refused, so both widths stay; the height, 6000 -
        // 1215 - 100 = 4685, is still applied.
        QTest::newRow("too narrow") << 60.0 << 6000.0 << true << false;
        // The reverse: 1230 - 1215 - 100 = -85 is refused, while the width of 5900 is applied. One
        // refused size must not stop the others from being set.
        QTest::newRow("too low") << 6000.0 << 1230.0 << false << true;
        QTest::newRow("both") << 60.0 << 1230.0 << true << true;
    }

    void negativeSizesAreRefusedAndSkipped()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, widthsKept);
        QFETCH(bool, heightKept);
        frmBrowser& w = open(QString());
        const int boxWidth = w.cboAddress->width();
        const QSize browser = w.brwWebBrowser->size();
        w.resize(twips::toPixelsX(width), twips::toPixelsY(height));
        // Compares "unchanged" with the row's expectation, so it fails both when a refused width
        // was altered and when a valid one was skipped.
        QCOMPARE(w.cboAddress->width() == boxWidth, widthsKept);
        QCOMPARE(w.brwWebBrowser->width() == browser.width(), widthsKept);
        QCOMPARE(w.brwWebBrowser->height() == browser.height(), heightKept);
    }

    void withoutTheEngineTheWindowStillOpens()
    {
        // Built by hand because open() installs the scripted control; `control` is not used in
        // this test.
        window = std::make_unique<frmBrowser>(new NullWebBrowser);
        window->StartingAddress = A;
        window->Show();
        QVERIFY(window->isVisible());
        QCOMPARE(entries(*window), QStringList{A});
        click(QStringLiteral("Home"));
        QTRY_VERIFY_WITH_TIMEOUT(!indicatorOn(), 10000);
        // The tick has replaced the design caption with the control's page name, which is empty
        // here.
        QCOMPARE(window->Caption(), QString());
    }
};

VANTOREL_TEST_MAIN(tst_frmBrowser)
#include "tst_frmbrowser.moc"
