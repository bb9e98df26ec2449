#include "QtClipboard.h"

#include "controls/ControlError.h"
#include "controls/RtfMimeData.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
[[noreturn]] void unavailable()
{
    throw ControlError(ControlError::CantOpenClipboard, QStringLiteral("Can't open clipboard"));
}

QClipboard& board()
{
    QClipboard* c = QGuiApplication::clipboard();
    if (!c)
        unavailable();
    return *c;
}
} // namespace

void QtClipboard::setContent(const QByteArray& rtf, const QString& plainText)
{
    QClipboard& c = board();
    c.setMimeData(new RtfMimeData([rtf] { return rtf; }, plainText));
    // A platform that could not take ownership (another program holds the clipboard) keeps the
    // old content; only what reads back as ours counts as taken.
    const QMimeData* now = c.mimeData();
    if (!now || RtfMimeData::rtfOf(*now) != rtf || now->text() != plainText)
        unavailable();
}

std::optional<QByteArray> QtClipboard::rtf() const
{
    const QMimeData* now = board().mimeData();
    return now ? RtfMimeData::rtfOf(*now) : std::nullopt;
}

QString QtClipboard::text() const
{
    return board().text();
}
