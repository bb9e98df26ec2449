#pragma once

#include "Clipboard.h"

// The application's QClipboard (the platform's clipboard, not the X11 selection).
class QtClipboard final : public Clipboard
{
public:
    void setContent(const QByteArray& rtf, const QString& plainText) override;
    std::optional<QByteArray> rtf() const override;
    QString text() const override;
};
