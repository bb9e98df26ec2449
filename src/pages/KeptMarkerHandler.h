#pragma once

#include "rtf/KeptParts.h"

#include <QColor>
#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>

#include <functional>
#include <optional>

namespace pages {

// The marker's kind when the format is an inline marker's; an unknown kind counts as Other.
std::optional<rtf::kept::MarkerKind> markerKind(const QTextCharFormat& format);
// Bookmarks, comment ranges, hidden text and other kept groups: drawn as nothing, no width.
bool isInvisible(rtf::kept::MarkerKind kind);

// Draws the inline markers of kept parts: a note's reference as its small raised number, a
// comment as a small comment sign, an object the editor cannot show as a framed box. The other
// markers (bookmarks, comment ranges, hidden text) draw nothing and take no width. The editor
// and printing register it with their documents' layouts.
class KeptMarkerHandler final : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // The colour of markers whose text has none of its own: `ink` when given (the editor's
    // palette), else black, as on paper.
    explicit KeptMarkerHandler(QObject* parent, std::function<QColor()> ink = {});

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

private:
    std::function<QColor()> ink;
};

} // namespace pages
