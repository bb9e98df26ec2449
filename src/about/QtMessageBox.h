#pragma once

#include "MessageBox.h"

#include <QPointer>
#include <QWidget>

namespace about {

// A modal QMessageBox over its owner window.
class QtMessageBox final : public MessageBox
{
public:
    explicit QtMessageBox(QWidget* owner) : owner(owner) {}
    void MsgBox(const QString& prompt, const QString& title) override;

private:
    QPointer<QWidget> owner;
};

} // namespace about
