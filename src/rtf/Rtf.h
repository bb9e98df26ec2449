#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QTextFormat>

#include <vector>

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
    // What was read but mended on the way (a kept group the input never closed …), one line
    // each, for a tool that reports such things; reading went through.
    QStringList warnings;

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

// What writing did with the parts the document kept from the RTF it was read from.
struct WriteReport
{
    enum class Place { Marker, Field, Run, Paragraph, Section, Frame, Document };
    struct Lost
    {
        Place place = Place::Marker;
        int markerKind = 0; // a kept::MarkerKind, for Place::Marker
        int position = 0;   // in the document
    };
    std::vector<Lost> lost; // parts that could not be written back, in document order
    int repaired = 0;       // kept groups that were broken and were closed or mended
};

// The whole document as RTF, saying what could not be written back whole.
QByteArray write(const QTextDocument& doc, WriteReport& report);

// The tables (fonts, colours, styles, lists) that a document's kept parts refer to, and the
// document's code page: a copy of a selection takes them along, so that the kept parts it
// holds are written with the tables they name.
QTextFormat keptTables(const QTextDocument& doc);
void adoptKeptTables(QTextDocument& doc, const QTextFormat& tables);

} // namespace rtf
