#include "RtfEscape.h"

#include "RtfHex.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <utility>

namespace rtf {
namespace {

// Code page 1252 is Latin-1 from 0xA0 up; below that it places typographic characters where
// Latin-1 has C1 controls. Those few are taken from the codec rather than written out here.
class Cp1252Extras
{
public:
    Cp1252Extras()
    {
        QStringDecoder decoder("windows-1252");
        for (int byte = 0x80; byte < 0xA0; ++byte) {
            const char c = char(byte);
            const QString decoded = decoder.decode(QByteArrayView(&c, 1));
            decoder.resetState();
            if (decoded.size() == 1 && decoded[0].unicode() >= 0x100 &&
                decoded[0] != QChar::ReplacementCharacter)
                pairs[count++] = {decoded[0].unicode(), quint8(byte)};
        }
        std::sort(pairs.begin(), pairs.begin() + count);
        low = count ? pairs[0].first : 0xFFFF;
        high = count ? pairs[count - 1].first : 0;
    }

    // The code page 1252 byte of u (which is >= 0x100), or 0 when it has none.
    quint8 byteOf(char16_t u) const
    {
        if (u < low || u > high)
            return 0;
        const auto end = pairs.begin() + count;
        const auto it = std::lower_bound(pairs.begin(), end, std::pair<char16_t, quint8>(u, 0));
        return it != end && it->first == u ? it->second : 0;
    }

private:
    std::array<std::pair<char16_t, quint8>, 32> pairs{};
    int count = 0;
    char16_t low = 0;
    char16_t high = 0;
};

const Cp1252Extras& cp1252Extras()
{
    static const Cp1252Extras extras;
    return extras;
}

char* putNumber(char* p, qint64 value)
{
    char digits[24];
    int n = 0;
    quint64 v = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0)
        *p++ = '-';
    while (n)
        *p++ = digits[--n];
    return p;
}

char* putLiteral(char* p, const char* s)
{
    while (*s)
        *p++ = *s++;
    return p;
}

// The most any UTF-16 unit expands to: "\u-32768?".
constexpr qsizetype maxBytesPerUnit = 9;

} // namespace

void appendEscaped(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * maxBytesPerUnit);
    char* p = out.data() + start;
    const Cp1252Extras& extras = cp1252Extras();
    const char16_t* units = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t u = units[i];
        if (u >= 0x20 && u < 0x7F) {
            if (u == '\\' || u == '{' || u == '}')
                *p++ = '\\';
            *p++ = char(u);
            continue;
        }
        switch (u) {
        case u'\t':
            p = putLiteral(p, "\\tab ");
            continue;
        case 0x2028: // QChar::LineSeparator, a line break inside the paragraph
            p = putLiteral(p, "\\line ");
            continue;
        case 0x00A0:
            p = putLiteral(p, "\\~");
            continue;
        case 0x00AD:
            p = putLiteral(p, "\\-");
            continue;
        case 0x2011:
            p = putLiteral(p, "\\_");
            continue;
        case 0xFFFC: // an object with nothing to stand for it
        case 0x2029:
        case 0xFDD0: // frame boundaries
        case 0xFDD1:
            continue;
        default:
            break;
        }
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            continue;
        if (u < 0x100) {
            p = putHexEscape(p, u);
            continue;
        }
        if (const quint8 byte = extras.byteOf(u)) {
            p = putHexEscape(p, byte);
            continue;
        }
        p = putLiteral(p, "\\u");
        p = putNumber(p, qint16(u));
        *p++ = '?';
    }
    out.resize(p - out.constData());
}

void appendNumber(QByteArray& out, qint64 value)
{
    char buffer[24];
    out.append(buffer, putNumber(buffer, value) - buffer);
}

} // namespace rtf
