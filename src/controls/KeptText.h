#pragma once

#include "pages/KeptMarkerHandler.h"
#include "rtf/KeptParts.h"

#include <QTextCharFormat>

#include <optional>

class QPainter;
class QRectF;
class QTextDocument;

// What the editor needs to know of the kept parts that stand in the text: which characters are
// inline markers and of what kind, and which runs are the shown results of fields.
namespace kepttext {

using pages::isInvisible;
using pages::markerKind;
// The format of the character at pos; empty for a paragraph's end.
QTextCharFormat formatAt(const QTextDocument& doc, int pos);
bool isInvisibleMarkerAt(const QTextDocument& doc, int pos);

// Whether the format carries a kept part (a marker's or a field's properties), which text typed
// next to it must not take over.
bool carriesKeptPart(const QTextCharFormat& format);
void dropKeptParts(QTextCharFormat& format);

struct Range
{
    int start = 0;
    int end = 0; // one past the last character
};

// The whole field whose shown result holds the character at pos: the adjacent characters of the
// same instruction and id, across paragraph ends that lie inside it.
std::optional<Range> fieldAt(const QTextDocument& doc, int pos);
// The field that a caret at pos would stand inside of (not at its edge).
std::optional<Range> fieldAround(const QTextDocument& doc, int pos);
// The range grown at either end to the whole of a field it cuts.
Range wholeFields(const QTextDocument& doc, Range r);

// Paints the shading of the fields whose results lie in the part of the document that is
// visible, given in document coordinates; walks only the blocks shown there.
void paintFieldShading(QPainter& painter, const QTextDocument& doc, const QRectF& visible,
                       const QColor& shade);

} // namespace kepttext
