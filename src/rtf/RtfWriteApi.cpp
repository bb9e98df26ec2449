// Placeholder writer until the full one lands: plain text only.
#include "Rtf.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace rtf {
namespace {
QByteArray escape(const QString& text)
{
    QByteArray out;
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += '\\' + QByteArray(1, char(u));
        else if (u == QChar::ParagraphSeparator || u == '\n')
            out += "\\par\n";
        else if (u < 0x80)
            out += char(u);
        else
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    return out;
}
} // namespace

QByteArray write(const QTextDocument& doc)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0 " + escape(doc.toPlainText()) + "}";
}

QByteArray writeSelection(const QTextCursor& cursor)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0 " + escape(cursor.selection().toPlainText()) + "}";
}

} // namespace rtf
