#include "Rtf.h"
#include "RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace rtf {

QByteArray write(const QTextDocument& doc)
{
    return RtfWriter(doc).write();
}

QByteArray writeSelection(const QTextCursor& cursor)
{
    QTextDocument selection;
    if (const QTextDocument* source = cursor.document()) {
        selection.setDefaultFont(source->defaultFont());
        if (cursor.hasSelection())
            QTextCursor(&selection).insertFragment(cursor.selection());
        return RtfWriter(selection, source).write();
    }
    return RtfWriter(selection).write();
}

} // namespace rtf
