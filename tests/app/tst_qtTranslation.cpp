// Qt's own strings in Italian, whatever the locale, while the captions the commands set stay as
// they are.
#include "TestSupport.h"
#include "app/QtTranslation.h"
#include "files/QtCommonDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
// Runs `act` on the next modal dialog once it is shown.
void onNextModal(QObject* context, std::function<void(QWidget*)> act)
{
    // A modal dialog blocks the code that opens it, so the test cannot act on it in sequence. The
    // timer keeps firing in the dialog's own event loop and polls from there; call this before
    // opening the dialog. The timer belongs to `context`, which removes it if no dialog comes.
    auto* poll = new QTimer(context);
    poll->setInterval(10);
    // `act` is copied into the connection, but what it captured by reference must outlive the
    // dialog. The tests below meet this because the Show call returns after their lambda has
    // closed the dialog.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        // Stopped before `act` runs, so that events handled inside `act` cannot start it a second
        // time. deleteLater is needed because the timer is still emitting its own signal.
        poll->stop();
        poll->deleteLater();
        act(w);
    });
    poll->start();
}

// Mnemonic marks are removed, so "&Annulla" compares equal to "Annulla".
QStringList buttonTexts(const QWidget* w)
{
    QStringList texts;
    for (const QPushButton* b : w->findChildren<QPushButton*>())
        texts << b->text().remove(u'&');
    return texts;
}
} // namespace

class TestQtTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // An English-speaking user: the translation does not follow the locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A failure in initTestCase makes Qt Test skip the test functions, so a missing
        // translation is reported once with its cause.
        QVERIFY2(installQtTranslation(*QCoreApplication::instance()),
                 "qtbase_it.qm is missing (Debian package qt6-translations-l10n)");
    }

    // Retries for a while, since a closed dialog may need the event loop before it is gone.
    void cleanup() { QTRY_VERIFY(testsupport::visibleTopLevels().isEmpty()); }

    void messageBoxButtons()
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
    }

    // The text's right-click menu: the platform's own entries, in Italian.
    void textContextMenu()
    {
        QTextEdit edit;
        edit.setPlainText(QStringLiteral("testo"));
        edit.selectAll();
        // createStandardContextMenu hands the menu to the caller, so the unique_ptr deletes it.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList entries;
        // The shortcut follows a tab in the entry's text: "&Copia\tCtrl+C" is cut to "&Copia" and
        // then becomes "Copia".
        for (const QAction* a : menu->actions())
            entries << a->text().section(u'\t', 0, 0).remove(u'&');
        QVERIFY2(entries.contains(QStringLiteral("Copia")), qPrintable(entries.join(u'|')));
        QVERIFY2(entries.contains(QStringLiteral("Incolla")), qPrintable(entries.join(u'|')));
    }

    void fileDialogKeepsTheCommandsTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("Open") << "Open";
        QTest::newRow("Salva come...") << "Salva come...";
    }

    void fileDialogKeepsTheCommandsTitle()
    {
        QFETCH(QString, title);
        QWidget owner;
        QtCommonDialog dialog(&owner);
        dialog.setDialogTitle(title);
        dialog.setFilter(QStringLiteral("All Files (*.*)|*.*"));
        QString seenTitle;
        QStringList buttons;
        // Registered before ShowOpen, which does not return until the dialog is closed. Title and
        // buttons are copied out because the dialog may be gone when the comparisons run.
        onNextModal(this, [&](QWidget* w) {
            seenTitle = w->windowTitle();
            buttons = buttonTexts(w);
            w->close();
        });
        dialog.ShowOpen();
        // The title must be the one set, while the buttons come from the translation: "Open" stays
        // English above "Annulla".
        QCOMPARE(seenTitle, title);
        QVERIFY2(buttons.contains(QStringLiteral("Annulla")), qPrintable(buttons.join(u'|')));
    }

    void printDialogKeepsTheCommandsTitle()
    {
        QWidget owner;
        QtCommonDialog dialog(&owner);
        dialog.setDialogTitle(QStringLiteral("Print"));
        QString seenTitle;
        QStringList buttons;
        onNextModal(this, [&](QWidget* w) {
            seenTitle = w->windowTitle();
            buttons = buttonTexts(w);
            w->close();
        });
        dialog.ShowPrinter();
        QCOMPARE(seenTitle, QStringLiteral("Print"));
        // The title "Print" is left alone although the button that prints reads "Stampa".
        QVERIFY2(buttons.contains(QStringLiteral("Stampa")), qPrintable(buttons.join(u'|')));
        QVERIFY2(buttons.contains(QStringLiteral("Annulla")), qPrintable(buttons.join(u'|')));
    }
};

VANTOREL_TEST_MAIN(TestQtTranslation)
#include "tst_qtTranslation.moc"
