#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace rtf {

// Hexadecimal as RTF spells it: \'hh escapes and picture data. Written in lower case, read in
// either.

// The value of one hexadecimal digit, or -1 for any other byte.
inline int hexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The digit of the low four bits of nibble.
inline char hexDigit(unsigned nibble)
{
    return "0123456789abcdef"[nibble & 0xF];
}

// Writes the escape \'hh of one byte at p; returns the end.
inline char* putHexEscape(char* p, unsigned byte)
{
    *p++ = '\\';
    *p++ = '\'';
    *p++ = hexDigit(byte >> 4);
    *p++ = hexDigit(byte);
    return p;
}

inline void appendHexEscape(QByteArray& out, unsigned byte)
{
    char buffer[4];
    out.append(buffer, putHexEscape(buffer, byte) - buffer);
}

// The bytes that pairs of hex digits spell; any other byte between them is skipped, and a last
// lone digit is dropped.
QByteArray fromHexLenient(QByteArrayView hex);

// Two digits a byte, a line break after every 64 bytes.
QByteArray toHexLines(QByteArrayView bytes);

} // namespace rtf
