/*
 * Drives a modal progress dialog from the page counts the printing passes in, and hands the user's
 * cancellation back as the call's result.
 */
#include "PrintProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

PrintProgress::PrintProgress(QWidget* owner, bool toPdfFile)
    : dialog(std::make_unique<QProgressDialog>(owner)), toPdf(toPdfFile)
{
    dialog->setWindowTitle(QStringLiteral("Stampa"));
    dialog->setCancelButtonText(QStringLiteral("Annulla"));
    dialog->setLabelText(QStringLiteral("Impaginazione in corso..."));
    // Modal for the whole program: no command may close the document while it prints.
    dialog->setWindowModality(Qt::ApplicationModal);
    // Reaching the last page would otherwise reset and hide the dialog.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(1000);
    // An empty range shows a busy bar until a call brings a positive total.
    dialog->setRange(0, 0);
    dialog->setValue(0);
}

PrintProgress::~PrintProgress() = default;

bool PrintProgress::operator()(int done, int total)
{
    if (total > 0) {
        if (dialog->maximum() != total) {
            dialog->setRange(0, total);
            dialog->setLabelText(toPdf ? QStringLiteral("Creazione del PDF in corso...")
                                       : QStringLiteral("Stampa in corso..."));
        }
        dialog->setValue(done);
    }
    // Delivers a waiting click on the cancel button before its state is read below.
    QCoreApplication::processEvents();
    return !dialog->wasCanceled();
}

bool PrintProgress::wasCanceled() const
{
    return dialog->wasCanceled();
}
