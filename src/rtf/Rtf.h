#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QTextCursor;
class QTextDocument;

// RTF reading and writing over QTextDocument. No widgets.
namespace rtf {

struct Result
{
    bool ok = true;
    QString error; // one line, for the user, when !ok
};

// True when the bytes start as an RTF document does ("{\rtf", leading whitespace allowed).
bool isRtf(QByteArrayView bytes);

// Replaces the whole content of doc with the document read; when reading fails doc is unchanged.
Result readInto(QTextDocument& doc, QByteArrayView rtf);

// Replaces the cursor's selection (or inserts at it) with the document read; the cursor ends
// after the inserted content. When reading fails nothing changes.
Result insertAt(QTextCursor& cursor, QByteArrayView rtf);

// The whole document as RTF.
QByteArray write(const QTextDocument& doc);

// The cursor's selection as a complete RTF document (an empty selection gives an empty document).
QByteArray writeSelection(const QTextCursor& cursor);

} // namespace rtf
