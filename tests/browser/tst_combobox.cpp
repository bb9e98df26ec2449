/*
 * Drives the address box directly and through simulated keys and mouse, and checks how its list,
 * its text and its Click and KeyPress signals depend on each other. Text and list are separate:
 * typing, Enter and loss of focus leave the entries alone and raise no Click, while setting the
 * list index or choosing in the popup does raise it. Operations outside the allowed range throw
 * ControlError and leave the box as it was. The tests build their own box, so they share no state
 * and can run in any order.
 */
#include "browser/ComboBox.h"
#include "controls/ControlError.h"
#include "support/ComboBoxEntries.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>

using testsupport::entries;

class tst_ComboBox : public QObject
{
    Q_OBJECT

private slots:
    void addAndRemoveKeepTheText()
    {
        ComboBox box;
        box.setText(QStringLiteral("typed"));
        box.AddItem(QStringLiteral("b"));
        box.AddItem(QStringLiteral("c"));
        // With an index the entry goes in before that position, and without one it goes to the
        // end: b, c becomes a, b, c.
        box.AddItem(QStringLiteral("a"), 0);
        QCOMPARE(entries(box), (QStringList{"a", "b", "c"}));
        box.setListIndex(1);
        // Selecting entry 1 put "b" in the text, so this overwrites it while entry 1 stays the
        // natural candidate for removal. Removing it must not replace what was typed.
        box.setText(QStringLiteral("typed again"));
        box.RemoveItem(1);
        QCOMPARE(entries(box), (QStringList{"a", "c"}));
        QCOMPARE(box.Text(), QStringLiteral("typed again"));
    }

    void writingListIndexRaisesClickBeforeReturning()
    {
        ComboBox box;
        box.AddItem(QStringLiteral("first"));
        box.AddItem(QStringLiteral("second"));
        QString textSeen;
        // The text is read inside the handler. It would still be empty at the comparison if Click
        // came later through the event loop, or would be wrong if Click came before the text
        // changed.
        connect(&box, &ComboBox::Click, &box, [&] { textSeen = box.Text(); });
        box.setListIndex(1);
        QCOMPARE(textSeen, QStringLiteral("second"));
    }

    void enterNeitherAddsNorPicksAnEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("an entry of the list, exactly") << "http://example/b";
        // Differs from an entry in letter case alone, so a match that ignores case would replace
        // the typed text and be noticed.
        QTest::newRow("an entry in another case") << "http://Example/B";
        QTest::newRow("no entry") << "http://example/c";
    }

    void enterNeitherAddsNorPicksAnEntry()
    {
        QFETCH(QString, typed);
        ComboBox box;
        box.AddItem(QStringLiteral("http://example/a"));
        box.AddItem(QStringLiteral("http://example/b"));
        QSignalSpy clicks(&box, &ComboBox::Click);
        QSignalSpy keys(&box, &ComboBox::KeyPress);
        box.setText(typed);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(entries(box), (QStringList{"http://example/a", "http://example/b"}));
        QCOMPARE(box.Text(), typed);
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(keys.count(), 1);
        // Enter arrives as a KeyPress with character code 13, the carriage return, and it arrives
        // once.
        QCOMPARE(keys.first().first().value<qint16>(), qint16(13));
    }

    // Typing an address of the list and then clicking elsewhere, into the page, navigates
    // nowhere.
    void leavingTheFieldPicksNoEntry()
    {
        QWidget window;
        auto* box = new ComboBox(&window);
        auto* page = new QLineEdit(&window);
        // Moved below the box, so that the click lands on this field and not on the box.
        page->move(0, 40);
        box->AddItem(QStringLiteral("http://example/a"));
        box->AddItem(QStringLiteral("http://example/b"));
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus can be given reliably once the window is active; without the wait, hasFocus could
        // stay false.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QSignalSpy clicks(box, &ComboBox::Click);
        box->setText(QString());
        // Typed key by key, since setText would skip the editing that a combo box may match
        // against its list when focus leaves.
        QTest::keyClicks(box, QStringLiteral("http://example/b"));

        QTest::mouseClick(page, Qt::LeftButton);
        QTRY_VERIFY(page->hasFocus());

        QCOMPARE(box->Text(), QStringLiteral("http://example/b"));
        QCOMPARE(clicks.count(), 0);
    }

    void choosingFromTheListIsAClick()
    {
        QWidget window;
        auto* box = new ComboBox(&window);
        box->AddItem(QStringLiteral("http://example/a"));
        box->AddItem(QStringLiteral("http://example/b"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicks(box, &ComboBox::Click);
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        // Makes row 1 current, the second entry; the Enter that follows in the popup's list
        // confirms it.
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        // Waits, because the popup may report the choice after the key event has returned.
        QTRY_COMPARE(clicks.count(), 1);
        QCOMPARE(box->Text(), QStringLiteral("http://example/b"));
    }

    void typingIsNotCompletedFromTheList()
    {
        ComboBox box;
        box.AddItem(QStringLiteral("http://example/long"));
        box.setText(QString());
        QTest::keyClicks(&box, QStringLiteral("http://ex"));
        QCOMPARE(box.Text(), QStringLiteral("http://ex"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("entry past the end") << "List";
        QTest::newRow("removing past the end") << "RemoveItem";
        QTest::newRow("adding past the end") << "AddItem";
        QTest::newRow("selecting past the end") << "ListIndex";
        QTest::newRow("negative width") << "Width";
    }

    void refusals()
    {
        QFETCH(QString, operation);
        ComboBox box;
        box.AddItem(QStringLiteral("only"));
        // Kept to show that the refused negative width changed nothing.
        const int width = box.width();
        try {
            // With one entry, index 0 is the last valid one, so 1 is the first to be refused.
            // AddItem may also append at index 1, so its first refused index is 2.
            if (operation == QLatin1String("List"))
                box.List(1);
            else if (operation == QLatin1String("RemoveItem"))
                box.RemoveItem(1);
            else if (operation == QLatin1String("AddItem"))
                box.AddItem(QStringLiteral("x"), 2);
            else if (operation == QLatin1String("ListIndex"))
                box.setListIndex(1);
            else
                box.setWidth(-1);
            // Reached when the operation did not throw. QFAIL records the failure and returns from
            // the test.
            QFAIL("not refused");
        } catch (const ControlError&) {
        }
        QCOMPARE(entries(box), QStringList{"only"});
        QCOMPARE(box.width(), width);
    }

    void theListHoldsAtMost32767Entries()
    {
        ComboBox box;
        for (int i = 0; i < ComboBox::MaxEntries; ++i)
            box.addItem(QString::number(i));
        // The count is a qint16, whose highest value is 32767; one more entry could not be
        // counted.
        QCOMPARE(box.ListCount(), qint16(32767));
        QVERIFY_THROWS_EXCEPTION(ControlError, box.AddItem(QStringLiteral("one more")));
        QCOMPARE(box.ListCount(), qint16(32767));
    }
};

VANTOREL_TEST_MAIN(tst_ComboBox)
#include "tst_combobox.moc"
