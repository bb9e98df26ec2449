/*
 * Turns hexadecimal digits into bytes, passing over what is no digit, and bytes into lines of
 * digits.
 */
#include "RtfHex.h"

namespace rtf {

QByteArray fromHexLenient(QByteArrayView hex)
{
    QByteArray out;
    out.reserve(hex.size() / 2);
    // The first digit of a pair, which waits across skipped bytes: "4 1" gives 0x41, and "416"
    // gives the same byte.
    int high = -1;
    for (char c : hex) {
        const int v = hexDigitValue(static_cast<unsigned char>(c));
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.append(char(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

QByteArray toHexLines(QByteArrayView bytes)
{
    QByteArray hex;
    hex.reserve(bytes.size() * 2 + bytes.size() / 64 + 1);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = quint8(bytes[i]);
        hex.append(hexDigit(b >> 4)).append(hexDigit(b));
        if (i % 64 == 63)
            hex.append('\n');
    }
    return hex;
}

} // namespace rtf
