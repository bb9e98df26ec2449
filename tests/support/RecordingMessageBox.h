/*
 * Appends each message to a list and returns at once, so code that reports through a message box
 * runs on without a user.
 */
#pragma once

#include "controls/MessageBox.h"

#include <QList>
#include <QString>

// Keeps each message instead of showing it.
class RecordingMessageBox final : public MessageBox
{
public:
    struct Message
    {
        QString prompt;
        QString title;
        Icon icon;
    };

    void show(QWidget*, const QString& title, const QString& text, Icon icon) override
    {
        recorded.append({text, title, icon});
    }

    const QList<Message>& messages() const { return recorded; }

private:
    QList<Message> recorded;
};
