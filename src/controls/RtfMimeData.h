#pragma once

#include <QMimeData>

#include <functional>
#include <optional>

// A document under the RTF flavours that rich-text programs exchange, with its characters as
// plain text for every other reader. The RTF is written only when a reader asks for it, so a
// large selection offered to the X11 selection costs nothing until someone pastes it.
class RtfMimeData final : public QMimeData
{
    Q_OBJECT
public:
    RtfMimeData(std::function<QByteArray()> writeRtf, QString plainText);

    // The RTF, written now if no reader has asked for it yet.
    QByteArray rtf() const;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // The RTF flavours, the common one first.
    static const QStringList& rtfFormats();
    // Whether the source offers an RTF flavour, without fetching its content.
    static bool offersRtf(const QMimeData& source);
    // The RTF of the first RTF flavour the source holds whose content is RTF indeed.
    static std::optional<QByteArray> rtfOf(const QMimeData& source);

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::function<QByteArray()> writer;
    mutable std::optional<QByteArray> written;
    QString plain;
};
