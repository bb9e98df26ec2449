/*
 * Runs Qt's file and print dialogs with the settings stored in the base class. Both file commands
 * share one routine that leaves its result in fileName, which also preselects the file next time.
 * Printing works on a single printer object, made on first use and kept, so choices carry over
 * from one print dialog to the next. Cancelling throws only when cancelError is set.
 */
#include "QtCommonDialog.h"

#include "ControlError.h"

#include <QEvent>
#include <QFileDialog>
#include <QLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// The names of Qt's print dialog's page-range controls: "Pages from … to" and the list of pages.
constexpr const char* PageRangeControls[] = {"printRange", "from", "to", "pagesRadioButton",
                                             "pagesLineEdit"};

// Hides the page-range rows of a print dialog each time it is shown: Qt offers them (with CUPS,
// as a range the print server applies) even when the page-range option is off.
class PageRangeHider final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QWidget*>(watched))
                hideRows(*dialog);
        // The event is only watched; the dialog must still receive it to show itself.
        return false;
    }

private:
    static void hideRows(QWidget& dialog)
    {
        for (QLayout* row : dialog.findChildren<QLayout*>()) {
            bool holdsRange = false;
            for (const char* name : PageRangeControls) {
                QWidget* control = dialog.findChild<QWidget*>(QLatin1String(name));
                // A control absent from this dialog is skipped. indexOf finds only widgets placed
                // directly in the layout, so an outer layout that merely contains the row does not
                // match.
                holdsRange = holdsRange || (control && row->indexOf(control) >= 0);
            }
            // Everything directly in a matching row goes, labels included; nested layouts and
            // spacers have no widget and are passed over.
            for (int i = 0; holdsRange && i < row->count(); ++i) {
                if (QWidget* w = row->itemAt(i)->widget())
                    w->hide();
            }
        }
    }
};
} // namespace

QtCommonDialog::QtCommonDialog(QWidget* o) : owner(o) {}
QtCommonDialog::~QtCommonDialog() = default;

QStringList QtCommonDialog::nameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*)". A last label without a
    // pattern is dropped, and an empty filter yields no entries.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1].trimmed();
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file, also those without a dot in their name.
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        // The dialog hides the pattern part, so the label shows exactly as given.
        out << QStringLiteral("%1 (%2)").arg(parts[i], pattern);
    }
    return out;
}

void QtCommonDialog::cancelled()
{
    throw ControlError(ControlError::CancelNumber, QStringLiteral("Cancel was selected."));
}

void QtCommonDialog::showFileDialog(FileMode mode)
{
    QFileDialog dialog(owner, dialogTitle);
    // With DontConfirmOverwrite, saving returns the name of an existing file without asking
    // whether to replace it.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                      QFileDialog::DontConfirmOverwrite);
    const QStringList filters = nameFilters(filterText);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (mode == FileMode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        // Cleared before the throw, so no earlier name remains after a cancel in either mode.
        fileName.clear();
        if (cancelError)
            cancelled();
        return;
    }
    fileName = dialog.selectedFiles().constFirst();
}

void QtCommonDialog::ShowOpen()
{
    showFileDialog(FileMode::Open);
}
void QtCommonDialog::ShowSave()
{
    showFileDialog(FileMode::Save);
}

void QtCommonDialog::ShowPrinter()
{
    QPrinter& chosen = *hDC();
    // The printer outlives the call: without a valid paper it keeps the page size and orientation
    // it had after the previous dialog.
    if (printerPaper.isValid()) {
        chosen.setPageSize(printerPaper.pageSize());
        chosen.setPageOrientation(printerPaper.orientation());
    }
    QPrintDialog dialog(&chosen, owner);
    dialog.setWindowTitle(dialogTitle);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, !(flagBits & PdNoPageNums));
    const bool selection = flagBits & PdSelection;
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selection);
    dialog.setPrintRange(selection ? QAbstractPrintDialog::Selection
                                   : QAbstractPrintDialog::AllPages);
    PageRangeHider hider;
    // Installed before exec, since the rows are hidden in answer to the dialog's Show event.
    if (flagBits & PdNoPageNums)
        dialog.installEventFilter(&hider);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    dialog.removeEventFilter(&hider);
    // Without the choice, what is printed depends on the selection alone.
    if (flagBits & PdNoPageNums) {
        // From and to both 0 mean no page limits. This clears a range left in the printer, and the
        // print range is then set from the PdSelection flag, whatever the dialog wrote there.
        chosen.setFromTo(0, 0);
        chosen.setPrintRange(selection ? QPrinter::Selection : QPrinter::AllPages);
    }
    if (!accepted && cancelError)
        cancelled();
}

QPrinter* QtCommonDialog::hDC()
{
    // This object owns the printer; the pointer returned is the same at each call and valid only
    // as long as this object lives.
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return printer.get();
}
