// Placeholder reader until the full one lands: plain text only.
#include "Rtf.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace rtf {

bool isRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' ||
                                bytes[i] == '\t'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

namespace {
QString plainText(QByteArrayView rtf)
{
    QString out;
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '\\') {
            qsizetype j = i + 1;
            QByteArray word;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                word += rtf[j++];
            while (j < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-'))
                ++j;
            if (j < rtf.size() && rtf[j] == ' ')
                ++j;
            if (word.isEmpty() && j < rtf.size()) {
                out += QChar::fromLatin1(rtf[j]);
                ++j;
            }
            if (word == "par")
                out += QChar('\n');
            i = j - 1;
        } else if (c != '\r' && c != '\n' && depth == 1) {
            out += QChar::fromLatin1(c);
        }
    }
    return out;
}

} // namespace

Result readInto(QTextDocument& doc, QByteArrayView rtf)
{
    if (!isRtf(rtf))
        return {false, QStringLiteral("not RTF")};
    doc.setPlainText(plainText(rtf));
    return {};
}

Result insertAt(QTextCursor& cursor, QByteArrayView rtf)
{
    if (!isRtf(rtf))
        return {false, QStringLiteral("not RTF")};
    cursor.insertText(plainText(rtf));
    return {};
}

} // namespace rtf
