#pragma once

#include "controls/CommonDialog.h"

#include <memory>

class QPrinter;
class QWidget;

// The dialog component over Qt's file and print dialogs.
class QtCommonDialog final : public CommonDialog
{
public:
    explicit QtCommonDialog(QWidget* owner);
    ~QtCommonDialog() override;

    void ShowOpen() override;
    void ShowSave() override;
    void ShowPrinter() override;
    QPrinter* hDC() override;

private:
    QWidget* owner;
    std::unique_ptr<QPrinter> printer;
};
