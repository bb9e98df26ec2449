/*
 * Drives the Qt file and print dialogs through QtCommonDialog, both from the main window's
 * commands and directly on the control. Since a modal dialog blocks its caller, each test first
 * registers a callback with modaldriver, which then reads the open dialog, fills it in and closes
 * it. Results are checked once the blocking call returns, from captured locals, the control's
 * properties and the files written. The tests share a temporary folder that is renewed for each
 * run.
 */
#include "Commands.h"
#include "FilesFixture.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include "controls/QtCommonDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace filetest;

namespace {
// Types a name into a file dialog and presses Return, as the user does.
void typeFileName(QWidget* w, const QString& folder, const QString& name)
{
    auto* dialog = qobject_cast<QFileDialog*>(w);
    auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Closing a window that is not the expected dialog ends its modal loop, so the test fails on
    // its later checks instead of hanging.
    if (!dialog || !edit) {
        w->close();
        return;
    }
    // The folder is set first because the typed name is relative to it.
    dialog->setDirectory(folder);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Copies what a file dialog shows while it is open, so that the test can compare it after the
// dialog has closed. filters stays empty when the dialog has no type combo, and nativeOff stays
// false when the window is not a QFileDialog.
struct FileDialogSeen
{
    QString title;
    QStringList filters;
    bool nativeOff = false;

    void take(QWidget* w)
    {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        title = w->windowTitle();
        if (auto* combo = w->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < combo->count(); ++i)
                filters << combo->itemText(i);
        }
        nativeOff = dialog && dialog->testOption(QFileDialog::DontUseNativeDialog);
    }
};

// Gives null both without a button box and without an OK button in it; callers check for null and
// close the window.
QAbstractButton* okButton(QWidget* w)
{
    auto* box = w->findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Ok) : nullptr;
}
} // namespace

class RealDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveOpenAndPrintEndToEnd();
    void nameFilters_data();
    void nameFilters();
    void cancelling_data();
    void cancelling();
    void printRangeFollowsFlags_data();
    void printRangeFollowsFlags();
    void printDialogStartsWithDocumentPaper();

private:
    std::unique_ptr<QTemporaryDir> tmp;
};

void RealDialogsTest::init()
{
    tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp->isValid());
}

void RealDialogsTest::cleanup()
{
    tmp.reset();
    QCOMPARE(testsupport::visibleTopLevels(), QStringList());
}

void RealDialogsTest::saveOpenAndPrintEndToEnd()
{
    if (pdfToText().isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // Being local, the fixture is destroyed when the test returns, before cleanup() removes the
    // folder and looks for visible windows.
    FilesFixture f(FilesFixture::Dialog::Real);
    QVERIFY(QTest::qWaitForWindowExposed(&f.main));
    f.rtf().setPlainText(QStringLiteral("Relazione trimestrale\nsul raccolto delle olive"));
    const QString saved = tmp->filePath(QStringLiteral("relazione finale"));

    FileDialogSeen save;
    // Registered before the command, which returns after the dialog has closed. The captured
    // locals outlive the callback, so capturing by reference is fine.
    modaldriver::onModal<QWidget>([&](QWidget* w) {
        // Read before the name is typed, since Return accepts and closes the dialog.
        save.take(w);
        typeFileName(w, tmp->path(), QStringLiteral("relazione finale"));
    });
    runCommand(f.main, QStringLiteral("toolbar Save"));
    QCOMPARE(save.title, QStringLiteral("Salva come..."));
    QCOMPARE(save.filters, QStringList{QStringLiteral("File Vantorel (.vtl)")});
    QVERIFY(save.nativeOff);
    QCOMPARE(f.document()->Caption(), saved);
    QVERIFY2(QFileInfo(saved).isFile(), "written under the typed name, no extension added");

    // Moves to another document first, so that the caption and text checked after Open cannot
    // simply be left over from the save.
    f.main.mnuFileNew->trigger();
    QCOMPARE(f.document()->Caption(), QStringLiteral("Document 2"));
    FileDialogSeen open;
    modaldriver::onModal<QWidget>([&](QWidget* w) {
        open.take(w);
        typeFileName(w, tmp->path(), QStringLiteral("relazione finale"));
    });
    runCommand(f.main, QStringLiteral("Open"));
    QCOMPARE(open.title, QStringLiteral("Open"));
    QCOMPARE(open.filters, QStringList{QStringLiteral("All Files (*.*)")});
    // New followed by Open must end with two children, the current one captioned with the saved
    // path.
    QCOMPARE(f.childCount(), 2);
    QCOMPARE(f.document()->Caption(), saved);
    QVERIFY(f.rtf().toPlainText().contains(QStringLiteral("raccolto delle olive")));

    const QString pdf = tmp->filePath(QStringLiteral("stampa.pdf"));
    QString printTitle;
    modaldriver::onModal<QWidget>([&](QWidget* w) {
        printTitle = w->windowTitle();
        auto* file = w->findChild<QLineEdit*>(QStringLiteral("filename"));
        QAbstractButton* ok = okButton(w);
        // Without the file field or the OK button the dialog is closed, so the command can return
        // and the text check fails.
        if (!file || !ok) {
            w->close();
            return;
        }
        file->setText(pdf);
        ok->click();
    });
    runCommand(f.main, QStringLiteral("Print"));
    QCOMPARE(printTitle, QStringLiteral("Print"));
    const QString text = pdfText(pdf);
    // The document has a line break after "trimestrale", yet a single space is expected here, so
    // this relies on pdfText() giving line breaks as spaces.
    QVERIFY2(text.contains(QStringLiteral("Relazione trimestrale sul raccolto delle olive")),
             qPrintable(text));
    QVERIFY(f.messages->messages().isEmpty());
}

void RealDialogsTest::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // The control's filter is a list of label|pattern pairs, and Qt wants "label (patterns)". The
    // pattern *.* becomes *, because in Qt *.* would miss names that have no dot.
    QTest::newRow("all files match names without a dot too")
        << "All Files (*.*)|*.*" << QStringList{"All Files (*.*) (*)"};
    QTest::newRow("label with asterisk")
        << "File Vantorel (*.vtl)|*.vtl" << QStringList{"File Vantorel (*.vtl) (*.vtl)"};
    // The label is kept as it stands, parentheses included, and the pattern is still appended in
    // its own pair.
    QTest::newRow("label without asterisk")
        << "File Vantorel (.vtl)|*.vtl" << QStringList{"File Vantorel (.vtl) (*.vtl)"};
    // Four fields make two filters, and the semicolon between patterns turns into a space:
    // *.txt;*.text gives (*.txt *.text).
    QTest::newRow("two types, several patterns")
        << "Testi|*.txt;*.text|Tutti|*" << QStringList{"Testi (*.txt *.text)", "Tutti (*)"};
    QTest::newRow("empty") << "" << QStringList();
}

void RealDialogsTest::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(QtCommonDialog::nameFilters(filter), expected);
}

void RealDialogsTest::cancelling_data()
{
    QTest::addColumn<QString>("show");
    QTest::addColumn<bool>("cancelError");
    // Three dialogs by two CancelError values make six rows.
    for (const char* show : {"ShowOpen", "ShowSave", "ShowPrinter"}) {
        QTest::addRow("%s, CancelError false: no failure, no name", show) << show << false;
        QTest::addRow("%s, CancelError true: fails with 32755", show) << show << true;
    }
}

void RealDialogsTest::cancelling()
{
    QFETCH(QString, show);
    QFETCH(bool, cancelError);
    QWidget owner;
    QtCommonDialog dialog(&owner);
    dialog.setCancelError(cancelError);
    dialog.setFilter(QStringLiteral("File Vantorel (.vtl)|*.vtl"));
    // A name from an earlier use must not survive a cancel.
    modaldriver::onModal<QWidget>(
        [&](QWidget* w) { typeFileName(w, tmp->path(), QStringLiteral("a.vtl")); });
    // Completes one save so that FileName holds a real path; otherwise the empty name expected
    // after the cancel would prove nothing.
    dialog.ShowSave();
    QCOMPARE(dialog.FileName(), tmp->filePath(QStringLiteral("a.vtl")));

    modaldriver::onModal<QWidget>([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // Stays 0 when nothing is thrown, which is the expected result with CancelError false.
    int number = 0;
    try {
        if (show == QLatin1String("ShowOpen"))
            dialog.ShowOpen();
        else if (show == QLatin1String("ShowSave"))
            dialog.ShowSave();
        else
            dialog.ShowPrinter();
    } catch (const ControlError& e) {
        number = e.number();
    }
    QCOMPARE(number, cancelError ? ControlError::CancelNumber : 0);
    // The printer dialog picks no file name for this property, so the check covers Open and Save.
    if (show != QLatin1String("ShowPrinter"))
        QCOMPARE(dialog.FileName(), QString());
}

void RealDialogsTest::printRangeFollowsFlags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<int>("range");
    QTest::newRow("264: all pages") << 264 << "printAll" << int(QPrinter::AllPages);
    QTest::newRow("265: the selection") << 265 << "printSelection" << int(QPrinter::Selection);
}

// The command asks for no page range: with the dialog's options open, the user finds no page
// range to choose, only the range the flags set.
void RealDialogsTest::printRangeFollowsFlags()
{
    QFETCH(int, flags);
    QFETCH(QString, checked);
    QFETCH(int, range);
    QWidget owner;
    QtCommonDialog dialog(&owner);
    dialog.setDialogTitle(QStringLiteral("Print"));
    dialog.setFlags(flags);
    QString checkedName;
    QStringList offered;
    modaldriver::onModal<QWidget>([&](QWidget* w) {
        // The options are unfolded first, because controls in a folded part would not count as
        // visible below and a page range offered there would be missed.
        for (auto* button : w->findChildren<QPushButton*>()) {
            if (button->text().contains(QLatin1String("Options >>")))
                button->click();
        }
        for (auto* radio : w->findChildren<QRadioButton*>()) {
            // The name prefix keeps checked radio buttons of other groups from overwriting the
            // result.
            if (radio->isChecked() && radio->objectName().startsWith(QLatin1String("print")))
                checkedName = radio->objectName();
        }
        for (const char* name : {"printAll", "printSelection", "printRange", "from", "to",
                                 "pagesRadioButton", "pagesLineEdit"}) {
            auto* control = w->findChild<QWidget*>(QLatin1String(name));
            // A control counts as offered when the user could both see and use it; one that is
            // present but hidden or disabled does not. Names are collected in the order of the
            // list above, which the expected list has to follow.
            if (control && control->isVisibleTo(w) && control->isEnabled())
                offered << QLatin1String(name);
        }
        auto* file = w->findChild<QLineEdit*>(QStringLiteral("filename"));
        QAbstractButton* ok = okButton(w);
        if (!file || !ok) {
            w->close();
            return;
        }
        file->setText(tmp->filePath(QStringLiteral("unused.pdf")));
        ok->click();
    });
    dialog.ShowPrinter();
    QCOMPARE(checkedName, checked);
    QStringList expected{QStringLiteral("printAll")};
    // With 264 the bit is clear and printAll stands alone; with 265 it is set and printSelection
    // follows.
    if (flags & CommonDialog::PdSelection)
        expected << QStringLiteral("printSelection");
    QCOMPARE(offered, expected);
    QPrinter* printer = dialog.hDC();
    QVERIFY(printer);
    QCOMPARE(int(printer->printRange()), range);
    // Zero for both pages is how QPrinter reports that no page range was set.
    QCOMPARE(printer->fromPage(), 0);
    QCOMPARE(printer->toPage(), 0);
    QCOMPARE(printer->outputFileName(), tmp->filePath(QStringLiteral("unused.pdf")));
}

void RealDialogsTest::printDialogStartsWithDocumentPaper()
{
    QWidget owner;
    QtCommonDialog dialog(&owner);
    dialog.setDialogTitle(QStringLiteral("Print"));
    dialog.setFlags(264);
    // A5 landscape differs from the usual default paper in both size and orientation, so a dialog
    // that ignored the setting would show up.
    dialog.setPrinterPaper(
        QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
    QPageSize shown;
    modaldriver::onModal<QWidget>([&](QWidget* w) {
        auto* print = qobject_cast<QPrintDialog*>(w);
        auto* file = w->findChild<QLineEdit*>(QStringLiteral("filename"));
        QAbstractButton* ok = okButton(w);
        if (!print || !file || !ok) {
            w->close();
            return;
        }
        // Taken before OK is clicked, so it is the paper the dialog started with and not the one
        // it ended with. If the callback gives up early, shown stays an invalid size and the
        // comparison fails.
        shown = print->printer()->pageLayout().pageSize();
        file->setText(tmp->filePath(QStringLiteral("paper.pdf")));
        ok->click();
    });
    dialog.ShowPrinter();
    QVERIFY(shown.isEquivalentTo(QPageSize(QPageSize::A5)));
    // The same paper must also be on the printer handed out after the dialog was accepted, now
    // with its orientation.
    QPrinter* printer = dialog.hDC();
    QVERIFY(printer->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
    QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Landscape);
}

// As the test class is defined in this .cpp file, its generated meta-object code has to be
// included after it.
VANTOREL_TEST_MAIN(RealDialogsTest)
#include "tst_realdialogs.moc"
