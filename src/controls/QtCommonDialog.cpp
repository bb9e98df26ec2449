#include "QtCommonDialog.h"

#include "ControlError.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

QtCommonDialog::QtCommonDialog(QWidget* o) : owner(o) {}
QtCommonDialog::~QtCommonDialog() = default;

QStringList QtCommonDialog::nameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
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
    QPrintDialog dialog(&chosen, owner);
    dialog.setWindowTitle(dialogTitle);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, !(flagBits & PdNoPageNums));
    const bool selection = flagBits & PdSelection;
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selection);
    dialog.setPrintRange(selection ? QAbstractPrintDialog::Selection
                                   : QAbstractPrintDialog::AllPages);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Qt's dialog offers a page range whatever the options say; without the choice, what is
    // printed depends on the selection alone.
    if (flagBits & PdNoPageNums) {
        chosen.setFromTo(0, 0);
        chosen.setPrintRange(selection ? QPrinter::Selection : QPrinter::AllPages);
    }
    if (!accepted && cancelError)
        cancelled();
}

QPrinter* QtCommonDialog::hDC()
{
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return printer.get();
}
