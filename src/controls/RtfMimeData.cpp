#include "RtfMimeData.h"

#include "rtf/Rtf.h"

namespace {
const QString PlainFormat = QStringLiteral("text/plain");
}

RtfMimeData::RtfMimeData(std::function<QByteArray()> writeRtf, QString plainText)
    : writer(std::move(writeRtf)), plain(std::move(plainText))
{
}

const QStringList& RtfMimeData::rtfFormats()
{
    // Qt maps none of these names for us: X11 programs offer and look for each of the first
    // three, and Windows programs use the registered "Rich Text Format".
    static const QStringList names{
        QStringLiteral("text/rtf"),
        QStringLiteral("application/rtf"),
        QStringLiteral("text/richtext"),
#ifdef Q_OS_WIN
        QStringLiteral("application/x-qt-windows-mime;value=\"Rich Text Format\""),
#endif
    };
    return names;
}

QStringList RtfMimeData::formats() const
{
    return rtfFormats() + QStringList{PlainFormat};
}

bool RtfMimeData::hasFormat(const QString& mimeType) const
{
    return mimeType == PlainFormat || rtfFormats().contains(mimeType);
}

QVariant RtfMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == PlainFormat)
        return type.id() == QMetaType::QByteArray ? QVariant(plain.toUtf8()) : QVariant(plain);
    if (!rtfFormats().contains(mimeType))
        return {};
    return rtf();
}

QByteArray RtfMimeData::rtf() const
{
    if (!written)
        written = writer();
    return *written;
}

bool RtfMimeData::offersRtf(const QMimeData& source)
{
    for (const QString& name : rtfFormats()) {
        if (source.hasFormat(name))
            return true;
    }
    return false;
}

std::optional<QByteArray> RtfMimeData::rtfOf(const QMimeData& source)
{
    for (const QString& name : rtfFormats()) {
        if (!source.hasFormat(name))
            continue;
        const QByteArray bytes = source.data(name);
        // "text/richtext" is also the name of an older, different markup.
        if (rtf::isRtf(bytes))
            return bytes;
    }
    return std::nullopt;
}
