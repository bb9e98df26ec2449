/*
 * The insert helpers write runs of text through the caller's cursor, each with a complete
 * character format whose properties alone make the run a marker, a field or plain text. Calls with
 * the same cursor build the document from left to right.
 */
#pragma once

#include "rtf/KeptParts.h"

#include <QTextCharFormat>
#include <QTextCursor>

// Builds documents holding kept parts as the reader leaves them: markers and fields' results.
namespace keptfixture {

using rtf::kept::MarkerKind;

inline QTextCharFormat markerFormat(MarkerKind kind, const QString& label = {},
                                    const QString& tip = {})
{
    QTextCharFormat f;
    f.setObjectType(rtf::kept::markerObjectType);
    f.setProperty(rtf::kept::MarkerKindProperty, int(kind));
    f.setProperty(rtf::kept::MarkerRtfProperty, QByteArray("{\\*\\kept}"));
    if (!label.isEmpty())
        f.setProperty(rtf::kept::MarkerLabelProperty, label);
    if (!tip.isEmpty())
        f.setProperty(rtf::kept::MarkerToolTipProperty, tip);
    return f;
}

inline void insertMarker(QTextCursor& c, MarkerKind kind, const QString& label = {},
                         const QString& tip = {})
{
    c.insertText(QString(QChar::ObjectReplacementCharacter), markerFormat(kind, label, tip));
}

inline void insertField(QTextCursor& c, const QString& result, const QString& instruction, int id)
{
    QTextCharFormat f;
    f.setProperty(rtf::kept::FieldInstructionProperty, instruction);
    f.setProperty(rtf::kept::FieldIdProperty, id);
    c.insertText(result, f);
}

// The empty format is passed explicitly: without it the text would take over the format at the
// cursor and become part of a preceding field.
inline void insertPlain(QTextCursor& c, const QString& text)
{
    c.insertText(text, QTextCharFormat());
}

} // namespace keptfixture
