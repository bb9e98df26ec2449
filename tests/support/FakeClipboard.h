#pragma once

#include "controls/ControlError.h"
#include "document/Clipboard.h"

// A clipboard held in memory, which can be told to refuse content as one owned by another
// program does.
class FakeClipboard final : public Clipboard
{
public:
    void setContent(const QByteArray& rtf, const QString& plainText) override
    {
        if (refuse)
            throw ControlError(ControlError::CantOpenClipboard,
                               QStringLiteral("Can't open clipboard"));
        heldRtf = rtf;
        heldText = plainText;
    }
    std::optional<QByteArray> rtf() const override { return heldRtf; }
    QString text() const override { return heldText; }

    bool refuse = false;
    std::optional<QByteArray> heldRtf;
    QString heldText;
};
