#include "Rtf.h"

#include "RtfDocumentBuilder.h"
#include "RtfReader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace rtf {

bool isRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

Result readInto(QTextDocument& doc, QByteArrayView rtf)
{
    if (!isRtf(rtf))
        return {ReadError::NotRtf};
    RtfReader::Outcome outcome = RtfReader::read(rtf);
    if (!outcome.ok())
        return {outcome.error};
    // Everything that can fail has happened: only now is the document touched.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    RtfDocumentBuilder(outcome.document, cursor).build(true);
    cursor.endEditBlock();
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
    return {};
}

Result insertAt(QTextCursor& cursor, QByteArrayView rtf)
{
    if (!isRtf(rtf))
        return {ReadError::NotRtf};
    RtfReader::Outcome outcome = RtfReader::read(rtf);
    if (!outcome.ok())
        return {outcome.error};
    // One edit block: the insertion is one undo step of the document it goes into.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    RtfDocumentBuilder builder(outcome.document, cursor);
    builder.build(cursor.block().length() <= 1);
    cursor.setPosition(builder.end().position());
    cursor.endEditBlock();
    return {};
}

} // namespace rtf
