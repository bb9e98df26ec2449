#pragma once

#include <QByteArray>
#include <QStringView>

namespace rtf {

// Appends text as RTF body text for a \ansicpg1252 document under \uc1: printable ASCII as is,
// \ { } escaped, the rest of code page 1252 as \'hh, everything else as \uN? (one per UTF-16
// unit, so a surrogate pair gives two), tab, line separator and the special spaces and hyphens
// as their control words. Control characters and object replacement characters are dropped.
// With unicodeOnly everything outside ASCII is written as \uN?, which no font's charset can
// misread (for documents whose font table was kept as read).
void appendEscaped(QByteArray& out, QStringView text, bool unicodeOnly = false);

// Appends a decimal number, for control word parameters.
void appendNumber(QByteArray& out, qint64 value);

// Appends a control word with its numeric parameter, e.g. "\fs24".
inline void appendControl(QByteArray& out, const char* word, qint64 value)
{
    out.append(word);
    appendNumber(out, value);
}

} // namespace rtf
