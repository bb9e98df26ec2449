#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The system clipboard, as the clipboard commands use it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // Places a document under the RTF flavours and its characters under plain text. Throws
    // ControlError when the clipboard did not take them.
    virtual void setContent(const QByteArray& rtf, const QString& plainText) = 0;
    // The RTF the clipboard holds under an RTF flavour, if any.
    virtual std::optional<QByteArray> rtf() const = 0;
    // The clipboard's plain text; empty when it holds none.
    virtual QString text() const = 0;
};
