#pragma once

#include "files/MessageBox.h"

#include <QString>
#include <QStringList>

// Keeps the messages instead of showing them.
class RecordingMessageBox final : public MessageBox
{
public:
    void show(QWidget*, const QString& title, const QString& text) override
    {
        titles << title;
        texts << text;
    }
    QStringList titles;
    QStringList texts;
};
