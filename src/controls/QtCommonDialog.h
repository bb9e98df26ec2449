#pragma once

#include "CommonDialog.h"

#include <QStringList>

#include <memory>

class QPrinter;
class QWidget;

// The dialog component over Qt's own (non-native) file and print dialogs, modal over the owner.
// The chosen printer lives as long as the component, so the next print starts from it.
class QtCommonDialog final : public CommonDialog
{
public:
    explicit QtCommonDialog(QWidget* owner);
    ~QtCommonDialog() override;

    void ShowOpen() override;
    void ShowSave() override;
    void ShowPrinter() override;
    // Never null: before any print dialog it is the default printer.
    QPrinter* hDC() override;

    // "Label|pattern|Label|pattern" as the file dialog's name filters.
    static QStringList nameFilters(const QString& filter);

private:
    enum class FileMode { Open, Save };
    void showFileDialog(FileMode mode);
    // With CancelError set, cancelling fails with the cancel number.
    [[noreturn]] static void cancelled();

    QWidget* owner;
    std::unique_ptr<QPrinter> printer;
};
