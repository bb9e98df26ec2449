#pragma once

#include <memory>

class QProgressDialog;
class QWidget;

// The progress of printing or making a PDF: a dialog with a Cancel button that appears when the
// work lasts, shows the pages done and keeps the windows repainting. Called as the printing's
// progress callback; false once the user has cancelled.
class PrintProgress
{
public:
    PrintProgress(QWidget* owner, bool toPdfFile);
    ~PrintProgress();
    PrintProgress(const PrintProgress&) = delete;
    PrintProgress& operator=(const PrintProgress&) = delete;

    bool operator()(int done, int total);
    bool wasCanceled() const;

private:
    std::unique_ptr<QProgressDialog> dialog;
    bool toPdf;
};
