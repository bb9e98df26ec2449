#pragma once

#include <QPageLayout>
#include <QString>

class QPrinter;
class QWidget;

// The one file and print dialog component of the main window. What a command sets stays set
// for the next. Show* with CancelError set throw ControlError::CancelNumber when the user cancels;
// without it, cancelling leaves FileName empty.
class CommonDialog
{
public:
    // Print-dialog flags.
    static constexpr int PdSelection = 0x1;
    static constexpr int PdAllPages = 0x0;
    static constexpr int PdNoPageNums = 0x8;
    static constexpr int PdReturnDc = 0x100;

    virtual ~CommonDialog() = default;

    virtual void setDialogTitle(const QString& title) { dialogTitle = title; }
    virtual void setCancelError(bool on) { cancelError = on; }
    // Pairs of label and pattern, every part separated by '|'.
    virtual void setFilter(const QString& filter) { filterText = filter; }
    virtual void setFlags(int flags) { flagBits = flags; }
    virtual int Flags() const { return flagBits; }
    virtual QString FileName() const { return fileName; }
    // The paper and orientation the print dialog starts with; invalid keeps the printer's own.
    void setPrinterPaper(const QPageLayout& paper) { printerPaper = paper; }

    virtual void ShowOpen() = 0;
    virtual void ShowSave() = 0;
    virtual void ShowPrinter() = 0;
    // The printer chosen by the last ShowPrinter (in place of a device context).
    virtual QPrinter* hDC() = 0;

    QString DialogTitle() const { return dialogTitle; }
    bool CancelError() const { return cancelError; }
    QString Filter() const { return filterText; }

protected:
    QString dialogTitle;
    bool cancelError = false;
    QString filterText;
    int flagBits = 0;
    QString fileName;
    QPageLayout printerPaper;
};
