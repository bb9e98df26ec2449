/*
 * Runs the browser window on the real web engine against an in-process HTTP server and judges it
 * by its caption, its address list and its busy timer. The server is filled and started once,
 * before the first test. A test then opens a window, acts through the address box, a toolbar
 * button or a mouse click, and waits for the window to settle before it compares. The helpers work
 * on one shared window pointer, so it must be set before any of them is called; cleanup empties it
 * after each test.
 */
#include "TestHttpServer.h"
#include "browser/BrowserWindows.h"
#include "browser/ComboBox.h"
#include "browser/WebBrowser.h"
#include "browser/WebEngineModule.h"
#include "browser/frmBrowser.h"
#include "controls/Toolbar.h"
#include "support/ComboBoxEntries.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QEventLoop>
#include <QMdiArea>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// Milliseconds before waitUntil gives up, so a condition that never comes true ends in a failed
// check and not in a hang.
constexpr int Patience = 30000;

// The style stretches a link over the full height of the page, so the click at (40, 40) in
// followsALinkIntoTheHistory hits it whatever the font.
QByteArray page(const QByteArray& title, const QByteArray& body)
{
    return "<html><head><title>" + title +
           "</title><style>html,body{margin:0;height:100%}"
           "a{display:block;height:100%}</style></head><body>" +
           body + "</body></html>";
}

QStringList history(const frmBrowser& w)
{
    return testsupport::entries(*w.cboAddress);
}
} // namespace

// The window on the real QtWebEngine, against pages served from this process.
class tst_QtWebBrowser : public QObject
{
    Q_OBJECT

private:
    TestHttpServer server;
    // Owned from open to cleanup, except in eachWindowOpensAtTheBuiltInHomePage, where it borrows
    // a window that belongs to the MDI area.
    std::unique_ptr<frmBrowser> window;

    QString url(const char* path) const { return server.url(QString::fromLatin1(path)); }

    // The control gets local home and search pages, so those buttons stay on the test server.
    // StartingAddress is set before Show because the tests expect the load to be under way as soon
    // as this returns.
    frmBrowser& open(const QString& start)
    {
        WebBrowser* control =
            webengine::createWebBrowser(nullptr, {url("/control-home"), url("/control-search")});
        window = std::make_unique<frmBrowser>(control);
        window->resize(800, 600);
        window->StartingAddress = start;
        window->Show();
        return *window;
    }
    // Runs the event loop itself until done: the engine advances by posted tasks, which the
    // sleeps between QTRY_* polls would slow down a hundredfold.
    static bool waitUntil(const std::function<bool()>& done)
    {
        // A condition that already holds returns without running a single event, so callers must
        // wait for something that is not yet true.
        if (done())
            return true;
        QEventLoop loop;
        QTimer poll;
        QTimer deadline;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        poll.start(5);
        deadline.start(Patience);
        loop.exec();
        // Asked once more because the loop ends either way, by success or by the deadline.
        return done();
    }
    // What the user sees once the window has settled: the caption, and no busy indicator.
    bool settlesAt(const QString& caption)
    {
        // Both halves are needed: after a refused address the old caption can stand while the
        // timer still runs, and a stopped timer alone does not tell which page was reached.
        return waitUntil(
            [&] { return !window->timTimer->isActive() && window->Caption() == caption; });
    }
    void enter(const QString& address)
    {
        window->cboAddress->setText(address);
        QTest::keyClick(window->cboAddress, Qt::Key_Return);
    }
    void click(const char* key)
    {
        window->tbToolBar->Buttons(QString::fromLatin1(key)).action()->trigger();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(webengine::module(), "the web engine module did not load");
        server.pages["/one"] = page("Page One", "<a href='/two'>to two</a>");
        server.pages["/two"] = page("Page Two", "<p>two</p>");
        server.pages["/untitled"] = "<html><body>no title</body></html>";
        server.pages["/control-home"] = page("Control Home", "home");
        server.pages["/control-search"] = page("Control Search", "search");
        server.redirects["/redirect"] = "/two";
        QVERIFY(server.start());
    }

    // Also runs after a failed test. The window goes first, so that any top-level widget still
    // visible was left behind by the test.
    void cleanup()
    {
        window.reset();
        QCOMPARE(testsupport::visibleTopLevels(), QStringList());
    }

    void opensAtTheStartingAddress()
    {
        frmBrowser& w = open(url("/one"));
        QCOMPARE(w.Caption(), QStringLiteral("Korvane ZIVUVOZIRAD 2.5"));
        QVERIFY(w.timTimer->isActive());
        QVERIFY(settlesAt("Page One"));
        QCOMPARE(history(w), QStringList{url("/one")});
        QCOMPARE(w.cboAddress->Text(), url("/one"));
        QCOMPARE(w.brwWebBrowser->LocationURL(), url("/one"));
    }

    void showsWorkingWhileALoadRuns()
    {
        frmBrowser& w = open(url("/one"));
        QVERIFY(settlesAt("Page One"));
        enter(url("/slow"));
        QVERIFY(waitUntil([&] { return w.Caption() == QLatin1String("Working..."); }));
        click("Stop");
        // Stop takes effect at once, before any event runs. The caption is compared again once the
        // control is idle, because the late end of the abandoned load must not change it, nor add
        // its address to the history.
        QVERIFY(!w.timTimer->isActive());
        QCOMPARE(w.Caption(), QStringLiteral("Page One"));
        QVERIFY(waitUntil([&] { return !w.brwWebBrowser->Busy(); }));
        QCOMPARE(w.Caption(), QStringLiteral("Page One"));
        QCOMPARE(history(w), QStringList{url("/one")});
    }

    void followsALinkIntoTheHistory()
    {
        frmBrowser& w = open(url("/one"));
        QVERIFY(settlesAt("Page One"));
        // The engine's inner widget takes the mouse input and appears only some time after the
        // view, hence the wait. A click sent to the view itself would not be passed down to it.
        QWidget* view = w.brwWebBrowser->focusProxy();
        QVERIFY(waitUntil([&] { return view->focusProxy() != nullptr; }));
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
        // Only the events tell the window about a link: the caption follows them.
        QVERIFY(waitUntil([&] { return w.Caption() == QLatin1String("Page Two"); }));
        QCOMPARE(history(w), (QStringList{url("/two"), url("/one")}));
    }

    void redirectAddsTheReachedAddressOnTop()
    {
        frmBrowser& w = open(url("/redirect"));
        QVERIFY(settlesAt("Page Two"));
        QCOMPARE(history(w), (QStringList{url("/two"), url("/redirect")}));
    }

    void notFoundShowsTheServersPage()
    {
        frmBrowser& w = open(url("/one"));
        QVERIFY(settlesAt("Page One"));
        enter(url("/missing"));
        QVERIFY(settlesAt("Not Found Here"));
        QCOMPARE(history(w), (QStringList{url("/missing"), url("/one")}));
    }

    void refusedAddressesChangeNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("script in the page") << "javascript:document.title='Hijacked'";
    }

    void refusedAddressesChangeNothing()
    {
        QFETCH(QString, typed);
        frmBrowser& w = open(url("/one"));
        QVERIFY(settlesAt("Page One"));
        enter(typed);
        // The indicator starts even for an address that leads nowhere. Checking this first also
        // makes the next wait a real one, since the caption is already the expected one.
        QVERIFY(w.timTimer->isActive());
        QVERIFY(settlesAt("Page One"));
        QCOMPARE(history(w), QStringList{url("/one")});
        QCOMPARE(w.cboAddress->Text(), typed);
    }

    void untitledPageIsNamedByItsAddress()
    {
        open(url("/untitled"));
        QVERIFY(settlesAt(url("/untitled")));
    }

    void backAndForwardMoveTheirPageToTheTop()
    {
        frmBrowser& w = open(url("/one"));
        QVERIFY(settlesAt("Page One"));
        enter(url("/two"));
        QVERIFY(settlesAt("Page Two"));
        click("Back");
        QVERIFY(settlesAt("Page One"));
        // Going back reorders the list and adds nothing: two visited pages remain two entries.
        QCOMPARE(history(w), (QStringList{url("/one"), url("/two")}));
        click("Forward");
        QVERIFY(settlesAt("Page Two"));
        QCOMPARE(history(w), (QStringList{url("/two"), url("/one")}));
        // Nothing further forward: refused, and the indicator goes off at the next tick.
        click("Forward");
        QVERIFY(settlesAt("Page Two"));
        QCOMPARE(history(w), (QStringList{url("/two"), url("/one")}));
    }

    void homeAndSearchAreTheControlsOwnPages()
    {
        frmBrowser& w = open(url("/one"));
        QVERIFY(settlesAt("Page One"));
        click("Home");
        QVERIFY(settlesAt("Control Home"));
        click("Search");
        QVERIFY(settlesAt("Control Search"));
        QCOMPARE(history(w),
                 (QStringList{url("/control-search"), url("/control-home"), url("/one")}));
    }

    void eachWindowOpensAtTheBuiltInHomePage()
    {
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        auto* first = qobject_cast<frmBrowser*>(browser::openBrowserWindow(area));
        auto* second = qobject_cast<frmBrowser*>(browser::openBrowserWindow(area));
        QVERIFY(first && second && first != second);
        QCOMPARE(area.subWindowList().size(), 2);
        for (frmBrowser* w : {first, second}) {
            QVERIFY(waitUntil([&] { return w->Caption() == QLatin1String("Vantorel"); }));
            QCOMPARE(history(*w), QStringList{browser::homePage()});
        }
        // Lends the first window to the helpers, which act on this pointer only. It must be
        // released before the area goes, or cleanup would delete a window that the area deletes
        // too.
        window.reset(first);
        enter(url("/two"));
        QVERIFY(settlesAt("Page Two"));
        window.release();
        // Navigating in the first window must leave the list of the second alone.
        QCOMPARE(history(*second), QStringList{browser::homePage()});
        area.closeAllSubWindows();
    }
};

VANTOREL_TEST_MAIN(tst_QtWebBrowser)
#include "tst_qtwebbrowser.moc"
