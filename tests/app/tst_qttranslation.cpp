// Qt's own strings in Italian, whatever the locale, while the captions the commands set stay as
// they are.
#include "app/QtTranslation.h"
#include "controls/QtCommonDialog.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <array>

namespace {
// Collects the buttons at whatever depth they sit in the dialog. Without the removal of the
// mnemonic mark, "&Stampa" would not match "Stampa".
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
        // The translator has to be in place before a test builds its widgets, since standard texts
        // are looked up when a button or menu is created.
        QVERIFY2(installQtTranslation(*QCoreApplication::instance()),
                 "qtbase_it.qm is missing (Debian package qt6-translations-l10n)");
    }

    // Runs after each row as well, so a dialog left open is blamed on the row that opened it.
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
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList entries;
        // Keeps the part before the tab, which separates the label from its shortcut, and drops
        // the mnemonic mark.
        for (const QAction* a : menu->actions())
            entries << a->text().section(u'\t', 0, 0).remove(u'&');
        QVERIFY2(entries.contains(QStringLiteral("Copia")), qPrintable(entries.join(u'|')));
        QVERIFY2(entries.contains(QStringLiteral("Incolla")), qPrintable(entries.join(u'|')));
    }

    void dialogsKeepTheCommandsTitle_data()
    {
        // The number must follow the order of the array in the test: 0 opens, 1 saves, 2 prints.
        QTest::addColumn<int>("dialogKind"); // index into shows
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("Open") << 0 << "Open" << QStringList{"Annulla"};
        QTest::newRow("Salva come...") << 1 << "Salva come..." << QStringList{"Annulla"};
        // Two buttons are expected here, as the print dialog names its accepting button after the
        // action.
        QTest::newRow("Print") << 2 << "Print" << QStringList{"Stampa", "Annulla"};
    }

    void dialogsKeepTheCommandsTitle()
    {
        QFETCH(int, dialogKind);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QWidget owner;
        QtCommonDialog dialog(&owner);
        dialog.setDialogTitle(title);
        dialog.setFilter(QStringLiteral("All Files (*.*)|*.*"));
        QString seenTitle;
        QStringList seenButtons;
        // Installed before the dialog is shown, because the Show call blocks. The lambda copies
        // what the test needs and rejects the dialog, which lets that call return.
        modaldriver::onModal<QDialog>([&](QDialog* w) {
            seenTitle = w->windowTitle();
            seenButtons = buttonTexts(w);
            w->reject();
        });
        // Pointers to members of the base class, so one row number picks the call: kind 1 runs
        // ShowSave on `dialog`. The lookup with at() throws for a number outside the array instead
        // of calling through a bad pointer.
        const std::array shows{&CommonDialog::ShowOpen, &CommonDialog::ShowSave,
                               &CommonDialog::ShowPrinter};
        (dialog.*shows.at(std::size_t(dialogKind)))();
        QCOMPARE(seenTitle, title);
        // Checks that the expected buttons are present and ignores others, so further buttons in
        // the dialog do not matter.
        for (const QString& button : buttons)
            QVERIFY2(seenButtons.contains(button), qPrintable(seenButtons.join(u'|')));
    }
};

VANTOREL_TEST_MAIN(TestQtTranslation)
#include "tst_qttranslation.moc"
