/*
 * Carries out the open, save, print and exit commands on the active document window. A command
 * sets up the shared CommonDialog, reads the chosen path back, and passes it to load or save,
 * which show a message on failure and rethrow. The caption doubles as the document's path, so it
 * is changed only after the file operation has succeeded. Some commands let the error out to their
 * caller; the toolbar's save and printing run their steps under ResumeNext instead.
 */
#include "FileCommands.h"

#include "controls/CommonDialog.h"
#include "controls/ControlError.h"
#include "controls/ErrorModes.h"
#include "controls/PrintProgress.h"
#include "controls/QtMessageBox.h"
#include "controls/RichTextBox.h"
#include "document/MainForm.h"
#include "document/frmDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>

namespace files {
namespace {
// Label and pattern are separated by a bar. The two document filters differ only in the label.
const QString AllFiles = QStringLiteral("All Files (*.*)|*.*");
const QString DocumentFilesStar = QStringLiteral("File Vantorel (*.vtl)|*.vtl");
const QString DocumentFiles = QStringLiteral("File Vantorel (.vtl)|*.vtl");

// Returns a reference to the owning pointer so that setMessageBox can replace the box. The default
// is made on first use.
std::unique_ptr<MessageBox>& reporter()
{
    static std::unique_ptr<MessageBox> box = std::make_unique<QtMessageBox>();
    return box;
}

QString text(const char* source)
{
    return QCoreApplication::translate("files", source);
}

// Runs a load or save; its failure is told to the user, then ends the command as before.
template <typename F> void reported(MainForm& main, const char* what, const QString& path, F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (const ControlError& e) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside the path is not
        // taken for a placeholder.
        reporter()->show(main.ownerWindow(), QStringLiteral("Vantorel"),
                         text(what).arg(QDir::toNativeSeparators(path), e.text()),
                         MessageBox::Icon::Warning);
        // Callers depend on this rethrow to skip the caption change and to close a window made for
        // the file.
        throw;
    }
}

void load(MainForm& main, RichTextBox& rtf, const QString& path)
{
    // The macro only marks the literal for translation; text() looks it up at run time, so both
    // must name the context "files". The caller evaluates activeRtf before this call, so an error
    // from it is thrown without a message.
    reported(main, QT_TRANSLATE_NOOP("files", "Impossibile aprire il file \"%1\".\n%2"), path,
             [&] { rtf.LoadFile(path); });
}

void save(MainForm& main, RichTextBox& rtf, const QString& path)
{
    reported(main, QT_TRANSLATE_NOOP("files", "Impossibile salvare il file \"%1\".\n%2"), path,
             [&] { rtf.SaveFile(path); });
}

// Sets the dialog for a file command, in this order and nothing else, and shows it. `run` runs
// each step: directly, or as a resume-next step.
template <typename Run>
void askForFile(CommonDialog& dlg, const QString& title, const QString& filter,
                void (CommonDialog::*show)(), Run&& run)
{
    run([&] { dlg.setDialogTitle(title); });
    // The callers recognise a cancelled dialog by an empty FileName, not by an error.
    run([&] { dlg.setCancelError(false); });
    run([&] { dlg.setFilter(filter); });
    run([&] { (dlg.*show)(); });
}

const auto direct = [](auto&& step) { step(); };

// The first 8 characters, case counting: a numbered caption, no file yet.
bool isUnnamed(const QString& caption)
{
    // The title "Documento" that a window gets in its constructor matches too.
    return caption.startsWith(QLatin1String("Document"), Qt::CaseSensitive);
}

// The Save As steps; true when they reached their end.
bool saveAsSteps(MainForm& main)
{
    frmDocument* doc = activeDocument(main);
    if (!doc)
        return false;
    CommonDialog& dlg = main.commonDialog();
    askForFile(dlg, QStringLiteral("Salva come..."), DocumentFiles, &CommonDialog::ShowSave,
               direct);
    const QString path = dlg.FileName();
    // False here keeps Command2 from closing the main window after a cancelled dialog.
    if (path.isEmpty())
        return false;
    // The caption names the file only once it holds the document.
    save(main, *doc->rtfText, path);
    doc->setCaption(path);
    return true;
}

// Closes a window the command made, and gives the activation back to the one active before.
void undoNewWindow(MainForm& main, QWidget* made, QMdiSubWindow* before)
{
    // Closing the MDI frame takes the window with it; closing only the inner widget is for a
    // window without such a frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(made->parentWidget()))
        sub->close();
    else
        made->close();
    // There is nothing to reactivate when no window was open before.
    if (before)
        main.clientArea().setActiveSubWindow(before);
}
} // namespace

void setMessageBox(std::unique_ptr<MessageBox> box)
{
    // Passing null brings the standard box back, so reporter() is never left empty.
    reporter() = box ? std::move(box) : std::make_unique<QtMessageBox>();
}

void mnuFileOpen(MainForm& main)
{
    // This comes before the dialog, so the new window stays open even when no file is chosen.
    if (!main.ActiveForm())
        main.CreateDocumentWindow();
    CommonDialog& dlg = main.commonDialog();
    askForFile(dlg, QStringLiteral("Open"), AllFiles, &CommonDialog::ShowOpen, direct);
    const QString path = dlg.FileName();
    if (path.isEmpty())
        return;
    QWidget* made = nullptr;
    // Noted before a window may be made, since making one moves the activation.
    QMdiSubWindow* before = main.clientArea().currentSubWindow();
    if (!activeDocument(main)) {
        // A browser window cannot hold a document: the file gets a window of its own.
        main.CreateDocumentWindow();
        made = main.ActiveForm();
    }
    frmDocument* doc = activeDocument(main);
    try {
        // Replaces the content of the active document, or of the window just made for the file.
        load(main, activeRtf(main), path);
    } catch (const ControlError&) {
        // Only a window made for this file is closed; a document that was already open stays.
        if (made)
            undoNewWindow(main, made, before);
        throw;
    }
    doc->setCaption(path);
}

int openFiles(MainForm& main, const QStringList& paths)
{
    // Counts successes only: of three paths with the second unreadable, the result is 2 and the
    // second window is closed again.
    int opened = 0;
    for (const QString& path : paths) {
        QMdiSubWindow* before = main.clientArea().currentSubWindow();
        main.CreateDocumentWindow();
        QWidget* made = main.ActiveForm();
        try {
            load(main, activeRtf(main), path);
        } catch (const ControlError&) {
            undoNewWindow(main, made, before);
            // The user has already been told by load, so the remaining files still get their turn.
            continue;
        }
        activeDocument(main)->setCaption(path);
        ++opened;
    }
    return opened;
}

bool isDocumentFile(const QString& path)
{
    // Judges by the ending alone, in either case; the file itself is not opened.
    return path.endsWith(QLatin1String(".vtl"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive);
}

void mnuFileSave(MainForm& main)
{
    frmDocument* doc = activeDocument(main);
    if (!doc)
        return;
    QString path = doc->Caption();
    // Any other caption is taken as the path to write to, without asking.
    if (isUnnamed(path)) {
        CommonDialog& dlg = main.commonDialog();
        askForFile(dlg, QStringLiteral("Save"), DocumentFilesStar, &CommonDialog::ShowSave, direct);
        path = dlg.FileName();
        if (path.isEmpty())
            return;
    }
    save(main, *doc->rtfText, path);
}

void mnuFileSaveAs(MainForm& main)
{
    saveAsSteps(main);
}

void toolbarSave(MainForm& main)
{
    ResumeNext r;
    frmDocument* doc = nullptr;
    // The test also stores the window in doc, which the save step below uses.
    if (r.test([&] { return (doc = activeDocument(main)) == nullptr; }))
        return;
    CommonDialog& dlg = main.commonDialog();
    askForFile(dlg, QStringLiteral("Salva come..."), DocumentFiles, &CommonDialog::ShowSave,
               [&](auto&& step) { r.step(step); });
    QString path;
    if (r.test([&] { return (path = dlg.FileName()).isEmpty(); }))
        return;
    // Save and caption share one step, so a failed save, which throws, leaves the caption alone.
    r.step([&] {
        save(main, *doc->rtfText, path);
        doc->setCaption(path);
    });
}

void Command2(MainForm& main)
{
    // A cancelled or failed save does not reach the close: the first returns false, the second
    // throws.
    if (saveAsSteps(main))
        main.closeMainWindow();
}

void mnuFilePrint(MainForm& main)
{
    ResumeNext r;
    if (r.test([&] { return activeDocument(main) == nullptr; }))
        return;
    CommonDialog& dlg = main.commonDialog();
    r.step([&] { dlg.setDialogTitle(QStringLiteral("Print")); });
    // Unlike the file dialogs, cancelling must raise an error here, because lastError() is checked
    // for it below.
    r.step([&] { dlg.setCancelError(true); });
    r.step([&] { dlg.setFlags(CommonDialog::PdReturnDc | CommonDialog::PdNoPageNums); });
    // Flags are added to those already set: all pages when nothing is selected, otherwise the
    // selection.
    if (r.test([&] { return activeRtf(main).SelLength() == 0; }))
        r.step([&] { dlg.setFlags(dlg.Flags() | CommonDialog::PdAllPages); });
    else
        r.step([&] { dlg.setFlags(dlg.Flags() | CommonDialog::PdSelection); });
    // Given before the dialog is shown, as SelPrint lets a different paper chosen on the printer
    // win.
    r.step([&] { dlg.setPrinterPaper(activeRtf(main).documentPaper()); });
    r.step([&] { dlg.ShowPrinter(); });
    // Only the cancel number skips printing; another error recorded here does not.
    if (r.lastError() != ControlError::CancelNumber) {
        r.step([&] {
            QPrinter* printer = dlg.hDC();
            if (!printer)
                throw ControlError(ControlError::NoObject, QStringLiteral("No printer"));
            // Lives until the end of the step, so the reference held by the callback stays valid
            // throughout SelPrint.
            PrintProgress progress(main.ownerWindow(),
                                   printer->outputFormat() == QPrinter::PdfFormat);
            activeRtf(main).SelPrint(*printer,
                                     [&](int done, int total) { return progress(done, total); });
        });
    }
}
} // namespace files
