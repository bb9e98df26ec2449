#pragma once

#include "MessageBox.h"

// A warning QMessageBox.
class QtMessageBox final : public MessageBox
{
public:
    void show(QWidget* owner, const QString& title, const QString& text) override;
};
