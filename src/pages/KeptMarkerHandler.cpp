#include "KeptMarkerHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace pages {
namespace {
using rtf::kept::MarkerKind;

// A note's number is drawn at this part of the text's size, its top level with the text's.
constexpr qreal labelScale = 0.6;

QFont smallFont(QFont font)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * labelScale);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * labelScale)));
    return font;
}

QString labelOf(const QTextFormat& format)
{
    const QString label = format.stringProperty(rtf::kept::MarkerLabelProperty);
    // A note is never drawn as nothing.
    return label.isEmpty() ? QStringLiteral("*") : label;
}

QPaintDevice* deviceOf(const QTextDocument* doc)
{
    return doc ? doc->documentLayout()->paintDevice() : nullptr;
}

// Whether the paragraph holds nothing but markers: its line then takes the font's full height,
// as an empty paragraph does, instead of the markers' own.
bool onlyMarkers(const QTextDocument& doc, int pos)
{
    const QTextBlock b = doc.findBlock(pos);
    // Most paragraphs tell at their first or last character, without copying their text.
    const QChar object = QChar::ObjectReplacementCharacter;
    if (doc.characterAt(b.position()) != object ||
        doc.characterAt(b.position() + b.length() - 2) != object)
        return false;
    const QString text = b.text();
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == QChar::ObjectReplacementCharacter; });
}
} // namespace

std::optional<MarkerKind> markerKind(const QTextCharFormat& format)
{
    if (format.objectType() != rtf::kept::markerObjectType)
        return std::nullopt;
    const int kind = format.intProperty(rtf::kept::MarkerKindProperty);
    if (kind < int(MarkerKind::Footnote) || kind > int(MarkerKind::Other))
        return MarkerKind::Other;
    return MarkerKind(kind);
}

bool isInvisible(MarkerKind kind)
{
    switch (kind) {
    case MarkerKind::Footnote:
    case MarkerKind::Endnote:
    case MarkerKind::Annotation:
    case MarkerKind::Object:
        return false;
    case MarkerKind::BookmarkStart:
    case MarkerKind::BookmarkEnd:
    case MarkerKind::AnnotationStart:
    case MarkerKind::AnnotationEnd:
    case MarkerKind::Hidden:
    case MarkerKind::Other:
        break;
    }
    return true;
}

KeptMarkerHandler::KeptMarkerHandler(QObject* parent, std::function<QColor()> inkOf)
    : QObject(parent), ink(std::move(inkOf))
{
}

QSizeF KeptMarkerHandler::intrinsicSize(QTextDocument* doc, int posInDocument,
                                        const QTextFormat& format)
{
    const QTextCharFormat f = format.toCharFormat();
    const QFontMetricsF metrics(f.font(), deviceOf(doc));
    // A marker is never taller than the text around it, so no line grows for it: it has the
    // text's ascent and no descent.
    const qreal height =
        doc && onlyMarkers(*doc, posInDocument) ? metrics.height() : metrics.ascent();
    const qreal gap = metrics.ascent() * 0.08;
    switch (markerKind(f).value_or(MarkerKind::Other)) {
    case MarkerKind::Footnote:
    case MarkerKind::Endnote:
        return {QFontMetricsF(smallFont(f.font()), deviceOf(doc)).horizontalAdvance(labelOf(f)) +
                    gap,
                height};
    case MarkerKind::Annotation:
        return {metrics.ascent() * 0.7 + 2 * gap, height};
    case MarkerKind::Object: {
        // An object that shows text as its result is that text in a frame.
        const QString label = f.stringProperty(rtf::kept::MarkerLabelProperty);
        if (!label.isEmpty())
            return {QFontMetricsF(smallFont(f.font()), deviceOf(doc)).horizontalAdvance(label) +
                        4 * gap,
                    height};
        return {metrics.ascent() * 0.8 + 2 * gap, height};
    }
    default:
        return {0, height};
    }
}

void KeptMarkerHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                                   const QTextFormat& format)
{
    const QTextCharFormat f = format.toCharFormat();
    const MarkerKind kind = markerKind(f).value_or(MarkerKind::Other);
    if (isInvisible(kind))
        return;
    const QFontMetricsF metrics(f.font(), deviceOf(doc));
    const qreal ascent = metrics.ascent();
    const qreal gap = ascent * 0.08;
    const qreal baseline = rect.bottom();
    const QColor pen = f.foreground().style() != Qt::NoBrush ? f.foreground().color()
                       : ink                                 ? ink()
                                                             : QColor(Qt::black);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case MarkerKind::Footnote:
    case MarkerKind::Endnote: {
        const QFont small = smallFont(f.font());
        painter->setFont(small);
        painter->setPen(pen);
        const qreal raise = ascent - QFontMetricsF(small, deviceOf(doc)).ascent();
        painter->drawText(QPointF(rect.left() + gap / 2, baseline - raise), labelOf(f));
        break;
    }
    case MarkerKind::Annotation: {
        // A speech bubble standing on the x-height, its tail towards the text.
        const QRectF bubble(rect.left() + gap, baseline - ascent, ascent * 0.7, ascent * 0.5);
        QPainterPath path;
        path.addRoundedRect(bubble, ascent * 0.1, ascent * 0.1);
        QPainterPath tail;
        tail.moveTo(bubble.left() + bubble.width() * 0.2, bubble.bottom() - 0.5);
        tail.lineTo(bubble.left() + bubble.width() * 0.15, bubble.bottom() + ascent * 0.2);
        tail.lineTo(bubble.left() + bubble.width() * 0.5, bubble.bottom() - 0.5);
        tail.closeSubpath();
        painter->setPen(QPen(pen, std::max<qreal>(1, ascent / 14)));
        painter->setBrush(QColor(255, 221, 87));
        painter->drawPath(path.united(tail));
        break;
    }
    case MarkerKind::Object: {
        painter->setPen(QPen(pen, std::max<qreal>(1, ascent / 14)));
        painter->setBrush(Qt::NoBrush);
        const QString label = f.stringProperty(rtf::kept::MarkerLabelProperty);
        if (!label.isEmpty()) {
            // Small, so that the text and its frame stay within the line's ascent.
            const QFont small = smallFont(f.font());
            painter->setFont(small);
            const qreal descent = QFontMetricsF(small, deviceOf(doc)).descent();
            painter->drawText(QPointF(rect.left() + 2 * gap, baseline - descent - gap), label);
            painter->drawRect(
                QRectF(rect.left() + gap / 2, baseline - ascent, rect.width() - gap, ascent));
            break;
        }
        const qreal side = ascent * 0.8;
        painter->drawRect(QRectF(rect.left() + gap, baseline - side, side, side));
        break;
    }
    default:
        break;
    }
    painter->restore();
}

} // namespace pages
