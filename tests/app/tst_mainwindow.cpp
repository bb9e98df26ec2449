/*
 * Drives the application's main window through its start, saved placement, document numbering,
 * closing, menus, toolbar, status bar and the arrangement of its child windows. Each test calls
 * start(), which runs Module1::Main on an in-memory settings store and takes the window from
 * gMainForm, then works it through actions, clicks and events. Expected geometry is written in
 * twips and converted to pixels before comparing. The store is replaced before every test and the
 * window closed after it, so a test that needs stored settings has to write them before start().
 */
#include "app/MainWindowLayout.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "controls/RichTextBox.h"
#include "controls/Toolbar.h"
#include "controls/Twips.h"
#include "document/ToolbarKeys.h"
#include "document/frmDocument.h"
#include "support/MemorySettingsStore.h"
#include "support/TestSupport.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

namespace {
// Callers that need only a position pass a zero size and take topLeft(); those that need only a
// size do the reverse. At 96 dots per inch a pixel is 15 twips, so 1500 twips make 100 pixels.
QRect pixels(double l, double t, double w, double h)
{
    return twips::toPixels(l, t, w, h);
}

// Follows creation order, the default of subWindowList(), not the stacking order, so activating a
// window does not change the result.
QStringList captions(const frmMain& m)
{
    QStringList out;
    for (QMdiSubWindow* s : m.mdiArea->subWindowList())
        out << s->widget()->windowTitle();
    return out;
}

// Empty when no document is active, so a comparison fails with a readable value instead of a null
// dereference.
QString activeCaption(const frmMain& m)
{
    return m.ActiveForm() ? m.ActiveForm()->windowTitle() : QString();
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    MemorySettingsStore store;
    // The store is passed by address and has to outlive the window, which writes to it on closing.
    // A test may call this again after closing the window, to see what a second start reads back.
    frmMain* start()
    {
        Module1::Main(&store);
        auto* m = static_cast<frmMain*>(gMainForm);
        return m;
    }

private slots:
    void init() { store = MemorySettingsStore(); }

    // gMainForm is tested because some tests have already closed the window themselves. The wait
    // lets pending closes finish before the next test starts a new window.
    void cleanup()
    {
        if (gMainForm)
            static_cast<frmMain*>(gMainForm)->close();
        QTRY_VERIFY(testsupport::visibleTopLevels().isEmpty());
    }

    void firstStartUsesDefaults()
    {
        frmMain* m = start();
        QCOMPARE(m->windowTitle(), QStringLiteral("Vantorel"));
        QCOMPARE(m->pos(), pixels(1000, 1000, 0, 0).topLeft());
        QCOMPARE(m->size(), pixels(0, 0, 6500, 6500).size());
        QCOMPARE(captions(*m), QStringList{QStringLiteral("Document 1")});
        QCOMPARE(activeCaption(*m), QStringLiteral("Document 1"));
        QCOMPARE(m->DocumentCount(), 1);
        QCOMPARE(m->mdiArea->background().color(), m->palette().color(QPalette::Dark));
    }

    // The defaults are 1000, 1000, 6500 and 6500. An unusable value falls back to its own default
    // and leaves the other three alone, except when the resulting rectangle lies off every screen.
    void storedPlacement_data()
    {
        QTest::addColumn<QStringList>("stored"); // left, top, width, height ("-" = missing)
        QTest::addColumn<QRectF>("expected");    // twips
        QTest::newRow("all stored")
            << QStringList{"1500", "750", "9000", "7000"} << QRectF(1500, 750, 9000, 7000);
        QTest::newRow("one missing")
            << QStringList{"1500", "-", "9000", "7000"} << QRectF(1500, 1000, 9000, 7000);
        QTest::newRow("empty and text")
            << QStringList{"", "abc", "9000", "7000"} << QRectF(1000, 1000, 9000, 7000);
        QTest::newRow("NaN and infinity")
            << QStringList{"nan", "inf", "9000", "7000"} << QRectF(1000, 1000, 9000, 7000);
        // Zero counts as unusable just like a negative size, so both sizes become 6500 while the
        // position is kept.
        QTest::newRow("negative size")
            << QStringList{"1500", "750", "-9000", "0"} << QRectF(1500, 750, 6500, 6500);
        QTest::newRow("huge values")
            << QStringList{"1e30", "750", "99999999", "7000"} << QRectF(1000, 750, 6500, 7000);
        // Every value is a usable number here, but the rectangle as a whole cannot be seen, so all
        // four return to their defaults, the size included.
        QTest::newRow("wholly off every screen")
            << QStringList{"300000", "300000", "9000", "7000"} << QRectF(1000, 1000, 6500, 6500);
        // The window spans -3000 to 6000 across and -1500 to 5500 down, so part of it is still on
        // screen and the stored place stands.
        QTest::newRow("partly off screen")
            << QStringList{"-3000", "-1500", "9000", "7000"} << QRectF(-3000, -1500, 9000, 7000);
    }

    void storedPlacement()
    {
        QFETCH(QStringList, stored);
        QFETCH(QRectF, expected);
        const char* keys[] = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};
        for (int i = 0; i < 4; ++i) {
            // A "-" leaves the key unset, which is a different case from storing an empty string.
            if (stored[i] != QLatin1String("-"))
                store.set(QLatin1String(keys[i]), stored[i]);
        }
        frmMain* m = start();
        const QRect px =
            pixels(expected.left(), expected.top(), expected.width(), expected.height());
        QCOMPARE(m->pos(), px.topLeft());
        QCOMPARE(m->size(), px.size());
        QCOMPARE(activeCaption(*m), QStringLiteral("Document 1"));
    }

    // A minimised window writes nothing, so a placement stored earlier survives; a maximised one
    // writes the geometry it has at that moment.
    void placementSavedOnClose_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("saved");
        QTest::newRow("normal") << int(Qt::WindowNoState) << true;
        QTest::newRow("minimised") << int(Qt::WindowMinimized) << false;
        QTest::newRow("maximised") << int(Qt::WindowMaximized) << true;
    }

    void placementSavedOnClose()
    {
        QFETCH(int, state);
        QFETCH(bool, saved);
        frmMain* m = start();
        m->move(pixels(2000, 1500, 0, 0).topLeft());
        m->resize(pixels(0, 0, 8000, 6000).size());
        m->setWindowState(Qt::WindowState(state));
        // The window system may apply the state later, so the geometry is read only after the new
        // state has been reported.
        QTRY_COMPARE(int(m->windowState()), state);
        const QRect reported(m->pos(), m->size());
        m->close();
        if (!saved) {
            QVERIFY(store.writes.isEmpty());
            return;
        }
        // Exact comparison: these four keys, in this order, each written once.
        QCOMPARE(store.writes, (QStringList{"MainLeft", "MainTop", "MainWidth", "MainHeight"}));
        QCOMPARE(store.get("MainLeft").toDouble(), twips::fromPixelsX(reported.x()));
        QCOMPARE(store.get("MainTop").toDouble(), twips::fromPixelsY(reported.y()));
        QCOMPARE(store.get("MainWidth").toDouble(), twips::fromPixelsX(reported.width()));
        QCOMPARE(store.get("MainHeight").toDouble(), twips::fromPixelsY(reported.height()));

        // The next start comes back at the saved place, as a normal window.
        frmMain* again = start();
        // Equality here also shows that going from pixels to twips, through text and back loses no
        // pixel, even for the maximised geometry.
        QCOMPARE(QRect(again->pos(), again->size()), reported);
        QCOMPARE(again->windowState(), Qt::WindowNoState);
    }

    // One counter serves the File menu, the Window menu and the toolbar, and it never steps back:
    // closing "Document 3" does not free its number, so the next window is "Document 4".
    void documentsAreNumberedFromOneCounter()
    {
        frmMain* m = start();
        m->mnuFileNew->trigger();
        m->mnuFileNew->trigger();
        QCOMPARE(activeCaption(*m), QStringLiteral("Document 3"));
        m->mdiArea->activeSubWindow()->close();
        // The closed window may leave the list only once the event loop has run.
        QTRY_COMPARE(m->mdiArea->subWindowList().size(), 2);
        m->mnuFileNew->trigger();
        QCOMPARE(activeCaption(*m), QStringLiteral("Document 4"));
        m->mnuWindowNewWindow->trigger();
        QCOMPARE(activeCaption(*m), QStringLiteral("Document 5"));
        m->tbToolBar->Buttons(toolkeys::New).action()->trigger();
        QCOMPARE(activeCaption(*m), QStringLiteral("Document 6"));
        QCOMPARE(captions(*m), (QStringList{"Document 1", "Document 2", "Document 4", "Document 5",
                                            "Document 6"}));
        // DocumentCount() follows the numbers given out, not the open windows: six were made and
        // five remain.
        QCOMPARE(m->DocumentCount(), 6);
    }

    void exitCommandsCloseEverything_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Esci") << "Command1";
        QTest::newRow("Esci senza salvare") << "Command3";
        QTest::newRow("File Esci") << "mnuFileExit";
        QTest::newRow("close box") << "close";
    }

    // The document holds changed text, and nothing here answers a question, so each way out has to
    // finish without one.
    void exitCommandsCloseEverything()
    {
        QFETCH(QString, command);
        frmMain* m = start();
        m->mnuFileNew->trigger();
        auto* doc = qobject_cast<frmDocument*>(m->ActiveForm());
        doc->rtfText->setPlainText(QStringLiteral("changed, never saved"));
        // QPointer turns null when its object is destroyed, which tells real deletion from windows
        // that are merely hidden.
        QPointer<frmMain> main(m);
        QPointer<frmDocument> child(doc);
        if (command == QLatin1String("Command1"))
            m->Command1->click();
        else if (command == QLatin1String("Command3"))
            m->Command3->click();
        else if (command == QLatin1String("mnuFileExit"))
            m->mnuFileExit->trigger();
        else
            m->close();
        QTRY_VERIFY(main.isNull());
        QTRY_VERIFY(child.isNull());
        // These are the four placement values; they are written by every way out, "Esci senza
        // salvare" included.
        QCOMPARE(store.writes.size(), 4);
    }

    void viewSwitches()
    {
        frmMain* m = start();
        QVERIFY(m->mnuViewToolbar->isChecked());
        QVERIFY(m->mnuViewStatusBar->isChecked());
        QVERIFY(m->tbToolBar->isVisible() && m->sbStatusBar->isVisible());

        m->mnuViewToolbar->trigger();
        QVERIFY(!m->mnuViewToolbar->isChecked());
        QVERIFY(!m->tbToolBar->isVisible());
        // The two buttons are children of the toolbar, so they disappear and return with it.
        QVERIFY(!m->Command2->isVisible() && !m->Command3->isVisible());
        QVERIFY(m->sbStatusBar->isVisible());
        // Taken while the toolbar is hidden, to show that bringing it back does not lay the button
        // out anew.
        const QRect before = m->Command2->geometry();
        m->mnuViewToolbar->trigger();
        QVERIFY(m->mnuViewToolbar->isChecked() && m->tbToolBar->isVisible());
        QVERIFY(m->Command2->isVisible());
        QCOMPARE(m->Command2->geometry(), before);

        m->mnuViewStatusBar->trigger();
        QVERIFY(!m->mnuViewStatusBar->isChecked() && !m->sbStatusBar->isVisible());
        QVERIFY(m->tbToolBar->isVisible());
        m->mnuViewStatusBar->trigger();
        QVERIFY(m->mnuViewStatusBar->isChecked() && m->sbStatusBar->isVisible());
    }

    void menuBarMatchesTable()
    {
        frmMain* m = start();
        // Each entry as a user reads it: title > caption [shortcut] (checked).
        QStringList shown;
        // toString() defaults to the portable form, so "Ctrl+N" reads the same on every platform.
        // The New entry becomes "&File > &Nuovo [Ctrl+N]".
        const auto describe = [](const QString& path, const QAction* a) {
            QString d = path;
            if (!a->shortcut().isEmpty())
                d += QStringLiteral(" [%1]").arg(a->shortcut().toString());
            if (a->isChecked())
                d += QStringLiteral(" (checked)");
            return d;
        };
        for (QAction* top : m->menuBar()->actions()) {
            QVERIFY(top->isEnabled() && top->isVisible());
            // A top entry without a menu is a command of its own and is listed by its bare text,
            // like "&Info".
            if (!top->menu()) {
                shown << describe(top->text(), top);
                continue;
            }
            for (QAction* a : top->menu()->actions()) {
                QVERIFY(a->isEnabled() && a->isVisible());
                shown << describe(top->text() + QStringLiteral(" > ") +
                                      (a->isSeparator() ? QStringLiteral("-") : a->text()),
                                  a);
            }
        }
        // Order, separators, mnemonics, shortcuts and check marks are all part of the comparison,
        // so a change to any menu entry has to be made here too.
        const QStringList expected{
            "&File > &Nuovo [Ctrl+N]",
            "&File > &Apri [Ctrl+O]",
            "&File > -",
            "&File > &Salva",
            "&File > Salva &come..",
            "&File > -",
            "&File > &Stampa",
            "&File > -",
            "&File > E&sci",
            "&Modifica > Tagl&ia [Ctrl+X]",
            "&Modifica > &Copia [Ctrl+C]",
            "&Modifica > &Incolla [Ctrl+V]",
            "&Visualizza > &Barra degli strumenti (checked)",
            "&Visualizza > Barra di &Stato (checked)",
            "&Visualizza > -",
            "&Visualizza > &Web Browser",
            "&Finestre > &Nuova finestra",
            "&Finestre > -",
            "&Finestre > &Visualizza in ordine",
            "&Info",
        };
        QCOMPARE(shown, expected);
        // "&Info" is a command on the bar itself.
        QCOMPARE(m->mnuHelpAbout->menu(), nullptr);
        QCOMPARE(m->menuBar()->actions().last(), m->mnuHelpAbout);
    }

    // Walks the layout table and the live menu bar side by side. The table has to list each top
    // entry directly before its children and has to include the separators, since they are actions
    // with object names as well.
    void menuOrderAndMembers()
    {
        frmMain* m = start();
        QStringList shown;
        QStringList expected;
        for (const layout::MenuItem& item : layout::menus()) {
            expected << QString::fromLatin1(item.control);
            // item.member is a pointer to a frmMain member, so this proves that the named member
            // holds the very action the table describes.
            QAction* a = m->*item.member;
            QCOMPARE(a->objectName(), QString::fromLatin1(item.control));
        }
        for (QAction* top : m->menuBar()->actions()) {
            shown << top->objectName();
            if (top->menu()) {
                for (QAction* a : top->menu()->actions())
                    shown << a->objectName();
            }
        }
        QCOMPARE(shown, expected);
    }

    void toolbarMatchesTable()
    {
        frmMain* m = start();
        struct Row
        {
            const char* key;
            const char* tip;
            ButtonStyle style;
        };
        // Separators carry an empty key and tip but still take a position, so the rows line up one
        // to one with positions().
        const Row rows[] = {
            {"New", "Nuovo", ButtonStyle::Plain},
            {"Open", "Apri", ButtonStyle::Plain},
            {"Save", "Salva", ButtonStyle::Plain},
            {"", "", ButtonStyle::Separator},
            {"Print", "Stampa", ButtonStyle::Plain},
            {"", "", ButtonStyle::Separator},
            {"Cut", "Taglia", ButtonStyle::Plain},
            {"Copy", "Copia", ButtonStyle::Plain},
            {"Paste", "Incolla", ButtonStyle::Plain},
            {"", "", ButtonStyle::Separator},
            {"Bold", "Grassetto", ButtonStyle::Plain},
            {"Italic", "Corsivo", ButtonStyle::Plain},
            {"Underline", "Sottolineato", ButtonStyle::Plain},
            {"", "", ButtonStyle::Separator},
            {"Align Left", "Allinea a sinistra", ButtonStyle::Group},
            {"Center", "Allinea al centro", ButtonStyle::Group},
            {"Align Right", "Allinea a destra", ButtonStyle::Group},
        };
        const auto& positions = m->tbToolBar->positions();
        // Checked before the loop, because the loop indexes `rows` by toolbar position and would
        // run past its end if the toolbar were longer.
        QCOMPARE(positions.size(), std::size(rows));
        QCOMPARE(m->tbToolBar->height(), twips::toPixelsY(420));
        // Starts at -1 so that a first button at x = 0 passes; after that each button has to begin
        // to the right of the previous one, which rules out overlap.
        int lastRight = -1;
        for (size_t i = 0; i < positions.size(); ++i) {
            const ToolbarButton& b = *positions[i];
            QCOMPARE(b.Key(), QString::fromLatin1(rows[i].key));
            QCOMPARE(b.Style(), rows[i].style);
            QCOMPARE(b.action()->isSeparator(), rows[i].style == ButtonStyle::Separator);
            if (b.Style() == ButtonStyle::Separator)
                continue;
            QCOMPARE(b.action()->toolTip(), QString::fromUtf8(rows[i].tip));
            QCOMPARE(b.Value(), 0);
            QVERIFY(b.action()->text().isEmpty());
            QVERIFY(!b.action()->icon().isNull());
            QWidget* w = m->tbToolBar->widgetForAction(b.action());
            // At 96 dots per inch, 345 by 330 twips are 23 by 22 pixels.
            QCOMPARE(w->size(), pixels(0, 0, 345, 330).size());
            QVERIFY(w->geometry().left() > lastRight);
            lastRight = w->geometry().right();
        }
        // Keys are case-sensitive: "Bold" exists, and "bold" throws instead of returning some
        // button.
        QVERIFY_THROWS_EXCEPTION(std::exception, m->tbToolBar->Buttons("bold"));
    }

    void toolbarButtonsLatchByStyle()
    {
        frmMain* m = start();
        // With no document open, no text formatting can set the buttons, so the values below come
        // from the button style alone.
        m->mdiArea->closeAllSubWindows();
        Toolbar& tb = *m->tbToolBar;
        tb.Buttons(toolkeys::AlignRight).action()->trigger();
        QCOMPARE(tb.Buttons(toolkeys::AlignRight).Value(), 1);
        QCOMPARE(tb.Buttons(toolkeys::AlignLeft).Value(), 0);
        QCOMPARE(tb.Buttons(toolkeys::Center).Value(), 0);
        // A second press leaves the button down: a member of a group is released only by pressing
        // another one.
        tb.Buttons(toolkeys::AlignRight).action()->trigger();
        QCOMPARE(tb.Buttons(toolkeys::AlignRight).Value(), 1);
        // A plain button keeps the state only the program gives it.
        tb.Buttons(toolkeys::Bold).action()->trigger();
        QCOMPARE(tb.Buttons(toolkeys::Bold).Value(), 0);
        QVERIFY(!tb.Buttons(toolkeys::Bold).action()->isChecked());
    }

    void exitButtonsOnTheBand()
    {
        frmMain* m = start();
        struct Row
        {
            // A pointer to member lets each row name its button before any window is involved; it
            // is resolved with m->* in the loop.
            QPushButton* frmMain::*member;
            const char* caption;
            QRect px;
            bool orange;
        };
        const Row rows[] = {
            {&frmMain::Command2, "Esci e salva", pixels(6000, 0, 1815, 375), true},
            {&frmMain::Command3, "Esci senza salvare", pixels(8160, 0, 1815, 375), true},
            {&frmMain::Command1, "Esci", pixels(5760, 1320, 2775, 195), false},
        };
        for (const Row& r : rows) {
            QPushButton* b = m->*r.member;
            // As children of the toolbar, the buttons are placed in its coordinates and clipped to
            // its area.
            QCOMPARE(b->parentWidget(), static_cast<QWidget*>(m->tbToolBar));
            QCOMPARE(b->text(), QString::fromUtf8(r.caption));
            QCOMPARE(b->geometry(), r.px);
            QCOMPARE(b->font().bold(), r.orange);
            if (r.orange)
                QVERIFY(b->styleSheet().contains(QLatin1String("rgb(255,128,0)")));
        }
        // At 6500 twips the band ends before "Esci senza salvare"; "Esci" lies below it.
        QVERIFY(m->Command3->visibleRegion().isEmpty());
        // This button runs from 6000 to 7815 twips, so at 6500 its left part still shows.
        // visibleRegion() is used because isVisible() stays true for a widget that is wholly
        // clipped by its parent.
        QVERIFY(!m->Command2->visibleRegion().isEmpty());
        QVERIFY(m->Command1->visibleRegion().isEmpty());
        m->resize(pixels(0, 0, 12000, 6500).size());
        // A width of 12000 twips reaches past 8160, where "Esci senza salvare" begins. The buttons
        // come into view without moving, as the next two checks confirm.
        QTRY_VERIFY(!m->Command3->visibleRegion().isEmpty());
        QCOMPARE(m->Command3->geometry(), rows[1].px);
        QCOMPARE(m->Command2->geometry(), rows[0].px);
    }

    void statusBarPanels()
    {
        // Has to come before start(), so that the panels and the QLocale used for comparison below
        // format alike.
        QLocale::setDefault(QLocale::c());
        frmMain* m = start();
        QCOMPARE(m->sbStatusBar->height(), twips::toPixelsY(270));
        QCOMPARE(m->panelStatus->text(), QStringLiteral("Status"));
        const QLocale l;
        QCOMPARE(m->panelDate->text(), l.toString(QDate::currentDate(), QLocale::ShortFormat));
        // Hours and minutes only, even where the locale's short format has seconds (C has).
        const QTime shown = QTime::fromString(m->panelTime->text(), QStringLiteral("HH:mm"));
        QVERIFY2(shown.isValid(), qPrintable(m->panelTime->text()));
        // The text drops the seconds and may be slightly old: 10:05 shown and read at 10:06:30
        // already differs by 90 seconds.
        QVERIFY(qAbs(shown.secsTo(QTime::currentTime())) < 120);
        for (QLabel* p : {m->panelStatus, m->panelDate, m->panelTime}) {
            QCOMPARE(p->frameShadow(), QFrame::Sunken);
            QVERIFY(p->alignment() & Qt::AlignLeft);
            QVERIFY(p->minimumWidth() >= twips::toPixelsX(1440));
        }
        // The status panel takes the spare width; the wait allows for the layout to settle.
        QTRY_VERIFY(m->panelStatus->width() > m->panelDate->width());
        QVERIFY(m->panelStatus->x() < m->panelDate->x());
        QVERIFY(m->panelDate->x() < m->panelTime->x());
    }

    void windowMenuListsChildren()
    {
        frmMain* m = start();
        m->mnuFileNew->trigger();
        m->mnuFileNew->trigger();
        QMdiSubWindow* first = m->mdiArea->subWindowList().first();
        // Called directly because the menu is never opened in this test.
        m->updateWindowList();
        QMenu* menu = m->mnuWindow->menu();
        // Four entries come before the window list, so index 4 is the first document.
        QList<QAction*> list = menu->actions().mid(4);
        QCOMPARE(list.size(), 3);
        QStringList shown;
        for (QAction* a : list)
            shown << a->text();
        QCOMPARE(shown, (QStringList{"Document 1", "Document 2", "Document 3"}));
        QVERIFY(list[2]->isChecked() && !list[0]->isChecked());
        list[0]->trigger();
        QCOMPARE(m->mdiArea->currentSubWindow(), first);
        // The list is rebuilt here, so the entry is fetched from the menu again instead of through
        // the old pointers in `list`.
        m->updateWindowList();
        QVERIFY(m->mnuWindow->menu()->actions().at(4)->isChecked());
    }

    // What the user sees of each cascaded window once it is brought to the front: its whole
    // text area, inside the client area, at a size to write in.
    void cascadeArrangesChildren()
    {
        frmMain* m = start();
        m->mnuFileNew->trigger();
        m->mnuFileNew->trigger();
        m->mnuWindowCascade->trigger();
        const auto subs = m->mdiArea->subWindowList();
        QCOMPARE(subs.size(), 3);
        QVERIFY(subs[1]->pos().x() > subs[0]->pos().x());
        QVERIFY(subs[1]->pos().y() > subs[0]->pos().y());
        QWidget* area = m->mdiArea->viewport();
        const QSize usable = pixels(0, 0, 2500, 1200).size();
        for (QMdiSubWindow* sub : subs) {
            // The window has to be in front first, since visibleRegion() leaves out whatever
            // overlapping siblings cover.
            m->mdiArea->setActiveSubWindow(sub);
            RichTextBox* text = static_cast<frmDocument*>(sub->widget())->rtfText;
            const QRect seen = text->visibleRegion().boundingRect();
            const QString where = sub->widget()->windowTitle();
            // Equal only if no part of the text area is covered or clipped.
            QCOMPARE(seen, text->rect());
            QVERIFY2(seen.width() >= usable.width() && seen.height() >= usable.height(),
                     qPrintable(where));
            // text->rect() is in the text's own coordinates, so its corner is mapped to the
            // viewport before testing containment.
            const QRect inArea(text->mapTo(area, QPoint(0, 0)), text->size());
            QVERIFY2(area->rect().contains(inArea), qPrintable(where));
        }
    }

    void cascadeKeepsEachWindowsOwnSize()
    {
        frmMain* m = start();
        m->mnuFileNew->trigger();
        QMdiSubWindow* small = m->mdiArea->subWindowList().at(0);
        const QSize smallSize = pixels(0, 0, 3600, 2400).size();
        small->resize(smallSize);
        m->mnuWindowCascade->trigger();
        QCOMPARE(small->size(), smallSize);
        // A window larger than the room left to the area's edges is made to fit.
        QMdiSubWindow* large = m->mdiArea->subWindowList().at(1);
        const QSize room = m->mdiArea->viewport()->size();
        // Twice the room in both directions: in a 400 by 300 area the window becomes 800 by 600,
        // so the cascade has to shrink it.
        large->resize(room * 2);
        m->mnuWindowCascade->trigger();
        // right() is left + width - 1, so a window that ends exactly at the edge still passes.
        QVERIFY(large->geometry().right() < room.width());
        QVERIFY(large->geometry().bottom() < room.height());
    }

    // The right-click menu of the toolbar, as the user works it: its first entry hides the
    // toolbar, and its check mark and the View menu's agree both ways.
    void rightClickMenuFollowsTheViewSwitch()
    {
        frmMain* m = start();
        QVERIFY(QTest::qWaitForWindowExposed(m));
        QStringList labels;
        bool firstChecked = false;
        // The check macros inside return only from the lambda, so each call has to be followed by
        // a currentTestFailed() test. sendEvent() is synchronous, so the toolbar's handler has to
        // return with the menu still open; a menu run by exec() would block before the click.
        const auto rightClickFirstEntry = [&] {
            labels.clear();
            // Near the right end of the band, clear of the tool buttons.
            const QPoint at(m->tbToolBar->width() - 4, m->tbToolBar->height() / 2);
            QContextMenuEvent e(QContextMenuEvent::Mouse, at, m->tbToolBar->mapToGlobal(at));
            QApplication::sendEvent(m->tbToolBar, &e);
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* a : menu->actions())
                labels << a->text();
            QAction* first = menu->actions().value(0);
            QVERIFY(first);
            // Read before the click, because the click toggles it.
            firstChecked = first->isChecked();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(first).center());
            QTRY_VERIFY(!QApplication::activePopupWidget());
        };

        rightClickFirstEntry();
        if (QTest::currentTestFailed())
            return;
        // A separator has empty text as well, so this also rules separators out of the menu.
        QVERIFY2(!labels.contains(QString()), qPrintable(labels.join(u'|')));
        QVERIFY(firstChecked);
        QVERIFY(!m->tbToolBar->isVisible());
        QVERIFY(!m->mnuViewToolbar->isChecked());

        // Shown again from the View menu, so the second right-click proves that the check mark
        // followed a change made elsewhere.
        m->mnuViewToolbar->trigger();
        QVERIFY(m->tbToolBar->isVisible());
        rightClickFirstEntry();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(firstChecked);
        QVERIFY(!m->tbToolBar->isVisible());
        QVERIFY(!m->mnuViewToolbar->isChecked());
        m->mnuViewToolbar->trigger();
        QVERIFY(m->tbToolBar->isVisible() && m->mnuViewToolbar->isChecked());
    }

    void windowListIsRebuiltWithoutLeaking()
    {
        frmMain* m = start();
        m->mnuFileNew->trigger();
        QMenu* menu = m->mnuWindow->menu();
        // Emitting the signal stands in for the user opening the menu, which is when the list is
        // rebuilt.
        emit menu->aboutToShow();
        QTRY_COMPARE(menu->findChildren<QActionGroup*>().size(), 1);
        // Counted after one build as the baseline; five more builds have to come back to the same
        // number of objects.
        const qsizetype objects = menu->findChildren<QObject*>().size();
        for (int i = 0; i < 5; ++i)
            emit menu->aboutToShow();
        // Polled, since replaced objects may be deleted only when the event loop runs.
        QTRY_COMPARE(menu->findChildren<QActionGroup*>().size(), 1);
        QTRY_COMPARE(menu->findChildren<QObject*>().size(), objects);
        // Four leading entries plus one for each of the two documents.
        QCOMPARE(menu->actions().size(), 6);
    }
};

VANTOREL_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
