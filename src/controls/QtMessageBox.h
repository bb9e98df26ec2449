#pragma once

#include "MessageBox.h"

// A QMessageBox with its OK button.
class QtMessageBox final : public MessageBox
{
public:
    void show(QWidget* owner, const QString& title, const QString& text, Icon icon) override;
};
