/*
 * Writes a document or a selection as RTF through RtfWriter, and carries kept header tables
 * between documents. Those tables live as properties on the root frame's format, where the writer
 * reads them.
 */
#include "Rtf.h"

#include "KeptParts.h"
#include "RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>

namespace rtf {
namespace {
constexpr kept::Property tableProperties[] = {
    kept::FontTableProperty,   kept::ColorTableProperty,        kept::StyleSheetProperty,
    kept::ListTableProperty,   kept::ListOverrideTableProperty, kept::CodePageProperty,
    kept::DefaultFontProperty,
};
} // namespace

QByteArray write(const QTextDocument& doc)
{
    return RtfWriter(doc).write();
}

QByteArray write(const QTextDocument& doc, WriteReport& report)
{
    RtfWriter writer(doc);
    QByteArray rtf = writer.write();
    // Fetched after write(), which resets the report when it starts.
    report = writer.report();
    return rtf;
}

QTextFormat keptTables(const QTextDocument& doc)
{
    const QTextFrameFormat root = doc.rootFrame()->frameFormat();
    QTextFormat tables;
    for (const kept::Property p : tableProperties) {
        if (root.hasProperty(p))
            tables.setProperty(p, root.property(p));
    }
    return tables;
}

void adoptKeptTables(QTextDocument& doc, const QTextFormat& tables)
{
    // Starts from the present format so that other root properties survive; tables missing from
    // `tables` are cleared, so none of the old set remains.
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    for (const kept::Property p : tableProperties) {
        if (tables.hasProperty(p))
            root.setProperty(p, tables.property(p));
        else
            root.clearProperty(p);
    }
    doc.rootFrame()->setFrameFormat(root);
}

QByteArray writeSelection(const QTextCursor& cursor)
{
    QTextDocument selection;
    if (const QTextDocument* source = cursor.document()) {
        selection.setDefaultFont(source->defaultFont());
        if (cursor.hasSelection())
            QTextCursor(&selection).insertFragment(cursor.selection());
        // The temporary document has only the copied fragment, so pictures and kept tables are
        // looked up in the source.
        return RtfWriter(selection, source).write();
    }
    return RtfWriter(selection).write();
}

} // namespace rtf
