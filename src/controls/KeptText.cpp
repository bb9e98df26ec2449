/*
 * Finds the markers and field results of a QTextDocument from the character formats alone, keeping
 * no state between calls. A field is a run of neighbouring fragments with equal instruction and
 * id; fieldAt grows such a run from one character, fieldAround uses it to tell whether a caret
 * stands inside, and wholeFields applies that to both ends of a range. The shading works
 * separately, gathering runs block by block among the visible ones.
 */
#include "KeptText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace kepttext {
namespace {
using namespace rtf::kept;

struct FieldKey
{
    QString instruction;
    int id = 0;
    bool operator==(const FieldKey&) const = default;
};

std::optional<FieldKey> fieldKey(const QTextCharFormat& f)
{
    // Having the property makes a character part of a field, even with an empty instruction; a
    // missing id reads as 0.
    if (!f.hasProperty(FieldInstructionProperty))
        return std::nullopt;
    return FieldKey{f.stringProperty(FieldInstructionProperty), f.intProperty(FieldIdProperty)};
}

bool isField(const QTextFragment& f)
{
    return f.charFormat().hasProperty(FieldInstructionProperty);
}

// The fragment of the block that holds pos; at its end for the paragraph's own end.
QTextBlock::iterator fragmentAt(const QTextBlock& b, int pos)
{
    // A paragraph separator belongs to no fragment, so its position, like any position in an empty
    // block, runs the iterator to the end. Callers must test atEnd before reading the fragment.
    QTextBlock::iterator it = b.begin();
    while (!it.atEnd() && !it.fragment().contains(pos))
        ++it;
    return it;
}

void shadeRun(QPainter& painter, const QTextBlock& b, const QPointF& origin, Range run,
              const QColor& shade)
{
    const QTextLayout* layout = b.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const int lineStart = b.position() + line.textStart();
        // The run counts in document positions, the line in positions of its block. With the block
        // at 100, a line at 20 of length 30 and a run 110 to 125, the part shaded is 120 to 125,
        // asked of the line as 20 to 25.
        const int start = std::max(run.start, lineStart);
        const int end = std::min(run.end, lineStart + line.textLength());
        if (start >= end)
            continue;
        const qreal x1 = line.cursorToX(start - b.position());
        const qreal x2 = line.cursorToX(end - b.position());
        // In right-to-left text the end lies left of the start, hence the smaller x and the
        // absolute width.
        painter.fillRect(QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(),
                                std::abs(x2 - x1), line.height()),
                         shade);
    }
}
} // namespace

QTextCharFormat formatAt(const QTextDocument& doc, int pos)
{
    const QTextBlock b = doc.findBlock(pos);
    if (!b.isValid())
        return {};
    const QTextBlock::iterator it = fragmentAt(b, pos);
    return it.atEnd() ? QTextCharFormat() : it.fragment().charFormat();
}

bool isInvisibleMarkerAt(const QTextDocument& doc, int pos)
{
    if (doc.characterAt(pos) != QChar::ObjectReplacementCharacter)
        return false;
    const std::optional<MarkerKind> kind = markerKind(formatAt(doc, pos));
    return kind && isInvisible(*kind);
}

bool carriesKeptPart(const QTextCharFormat& format)
{
    return format.objectType() == markerObjectType || format.hasProperty(MarkerKindProperty) ||
           format.hasProperty(FieldInstructionProperty) || format.hasProperty(FieldIdProperty);
}

void dropKeptParts(QTextCharFormat& format)
{
    // Only the marker's own object type is cleared; an object of another type keeps its type.
    if (format.objectType() == markerObjectType)
        format.clearProperty(QTextFormat::ObjectType);
    for (const int p : {MarkerKindProperty, MarkerRtfProperty, MarkerLabelProperty,
                        MarkerToolTipProperty, MarkerTextProperty, MarkerHashProperty,
                        FieldInstructionProperty, FieldIdProperty, FieldRtfProperty})
        format.clearProperty(p);
}

std::optional<Range> fieldAt(const QTextDocument& doc, int pos)
{
    QTextBlock block = doc.findBlock(pos);
    if (!block.isValid())
        return std::nullopt;
    const QTextBlock::iterator at = fragmentAt(block, pos);
    if (at.atEnd())
        return std::nullopt;
    const std::optional<FieldKey> key = fieldKey(at.fragment().charFormat());
    if (!key)
        return std::nullopt;
    const auto same = [&](const QTextBlock::iterator& it) {
        return fieldKey(it.fragment().charFormat()) == key;
    };

    // Formatting can split a field into several fragments. With fragments 10 to 14 and 14 to 20 of
    // the same key, position 12 starts as 10 to 14 and the forward walk makes it 10 to 20.
    Range r{at.fragment().position(), at.fragment().position() + at.fragment().length()};
    // Backwards, into the paragraphs before while their last character belongs to the field.
    QTextBlock b = block;
    for (QTextBlock::iterator it = at;;) {
        if (it != b.begin()) {
            --it;
            if (!same(it))
                break;
            r.start = it.fragment().position();
            continue;
        }
        const QTextBlock prev = b.previous();
        // An empty paragraph has no fragment that could carry the key, so the walk stops there.
        // The check also makes the step back from prev.end() valid.
        if (!prev.isValid() || prev.begin().atEnd())
            break;
        QTextBlock::iterator last = prev.end();
        --last;
        if (!same(last))
            break;
        // The block must change together with the iterator, because the loop compares the iterator
        // with this block's begin.
        b = prev;
        it = last;
        r.start = it.fragment().position();
    }
    // Forwards, likewise.
    b = block;
    for (QTextBlock::iterator it = at;;) {
        ++it;
        if (!it.atEnd()) {
            if (!same(it))
                break;
            r.end = it.fragment().position() + it.fragment().length();
            continue;
        }
        const QTextBlock next = b.next();
        if (!next.isValid() || next.begin().atEnd() || !same(next.begin()))
            break;
        b = next;
        it = next.begin();
        r.end = it.fragment().position() + it.fragment().length();
    }
    return r;
}

std::optional<Range> fieldAround(const QTextDocument& doc, int pos)
{
    // For a field at 10 to 20, a caret at 15 finds it through character 14, since 20 lies past 15.
    // Carets at 10 and 20 fail both strict comparisons and count as outside.
    if (pos > 0) {
        if (const std::optional<Range> before = fieldAt(doc, pos - 1); before && before->end > pos)
            return before;
    }
    // The character before may be the end of a paragraph inside the field.
    if (const std::optional<Range> after = fieldAt(doc, pos); after && after->start < pos)
        return after;
    return std::nullopt;
}

Range wholeFields(const QTextDocument& doc, Range r)
{
    // With a field at 10 to 20, the range 15 to 30 becomes 10 to 30. An empty range at 15 grows to
    // the whole field, while one at either edge stays empty.
    if (const std::optional<Range> f = fieldAround(doc, r.start))
        r.start = f->start;
    if (const std::optional<Range> f = fieldAround(doc, r.end))
        r.end = f->end;
    return r;
}

void paintFieldShading(QPainter& painter, const QTextDocument& doc, const QRectF& visible,
                       const QColor& shade)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    int first = layout->hitTest(visible.topLeft(), Qt::FuzzyHit);
    int last = layout->hitTest(visible.bottomRight(), Qt::FuzzyHit);
    // A hit test that finds nothing gives -1; the walk then reaches to the document's start or end
    // on that side.
    if (first < 0)
        first = 0;
    if (last < 0)
        last = doc.characterCount() - 1;
    if (last < first)
        std::swap(first, last);
    for (QTextBlock b = doc.findBlock(first); b.isValid() && b.position() <= last; b = b.next()) {
        // The run of field characters being gathered; empty while there is none.
        Range run{-1, -1};
        std::optional<QPointF> origin;
        const auto flush = [&] {
            if (run.start < 0)
                return;
            // The block's rectangle is asked for only once a run needs painting, so blocks without
            // fields skip that layout query.
            if (!origin)
                origin = layout->blockBoundingRect(b).topLeft();
            shadeRun(painter, b, *origin, run, shade);
            run = Range{-1, -1};
        };
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!isField(f)) {
                flush();
                continue;
            }
            if (run.start < 0)
                run.start = f.position();
            // Keys are not compared here, so two fields that touch are shaded as one run.
            run.end = f.position() + f.length();
        }
        // A run ends with its block, because shadeRun measures on one block's layout; a field
        // across paragraphs is painted in pieces.
        flush();
    }
}

} // namespace kepttext
