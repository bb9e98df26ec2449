#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

class QTextCursor;
class QTextDocument;

// RTF reading and writing over QTextDocument. No widgets.
namespace rtf {

// Why reading failed. The wording is the business of whoever tells the user.
enum class ReadError : std::uint8_t {
    None,
    NotRtf,   // the bytes do not start as an RTF document does
    TooLarge, // more than the reader takes in one document
};

struct Result
{
    ReadError error = ReadError::None;

    bool ok() const { return error == ReadError::None; }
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
