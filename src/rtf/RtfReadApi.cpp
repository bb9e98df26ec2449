#include "Rtf.h"

#include "KeptMerge.h"
#include "RtfDocumentBuilder.h"
#include "RtfReader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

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
        return {ReadError::NotRtf, {}};
    RtfReader::Outcome outcome = RtfReader::read(rtf);
    if (!outcome.ok())
        return {outcome.error, {}};
    // Everything that can fail has happened: only now is the document touched.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    RtfDocumentBuilder(outcome.document, cursor).build(true);
    // The document's kept parts are the ones read, none of an earlier document's.
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    const QMap<int, QVariant> earlier = root.properties();
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
        if (it.key() >= QTextFormat::UserProperty)
            root.clearProperty(it.key());
    }
    const QMap<int, QVariant> kept = outcome.document.kept.properties();
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        root.setProperty(it.key(), it.value());
    doc.rootFrame()->setFrameFormat(root);
    cursor.endEditBlock();
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
    return {ReadError::None, outcome.warnings};
}

Result insertAt(QTextCursor& cursor, QByteArrayView rtf)
{
    if (!isRtf(rtf))
        return {ReadError::NotRtf, {}};
    RtfReader::Outcome outcome = RtfReader::read(rtf);
    if (!outcome.ok())
        return {outcome.error, {}};
    // One edit block: the insertion is one undo step of the document it goes into.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    mergeKeptTables(outcome.document, *cursor.document());
    RtfDocumentBuilder builder(outcome.document, cursor);
    builder.build(cursor.block().length() <= 1);
    cursor.setPosition(builder.end().position());
    cursor.endEditBlock();
    return {ReadError::None, outcome.warnings};
}

} // namespace rtf
