/*
 * Keeps messages in call order and returns at once, so code that reports through a MessageBox can
 * run without a user to close anything.
 */
#pragma once

#include "MessageBox.h"

#include <QList>

namespace about {

// Records each message instead of showing it.
class RecordingMessageBox final : public MessageBox
{
public:
    struct Message
    {
        QString prompt;
        QString title;
    };

    void MsgBox(const QString& prompt, const QString& title) override
    {
        recorded.append({prompt, title});
    }

    const QList<Message>& messages() const { return recorded; }

private:
    QList<Message> recorded;
};

} // namespace about
