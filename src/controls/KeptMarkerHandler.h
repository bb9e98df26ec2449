#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QWidget;

// Draws the inline markers of kept parts: a note's reference as its small raised number, a
// comment as a small comment sign, an object the editor cannot show as a framed box. The other
// markers (bookmarks, comment ranges, hidden text) draw nothing and take no width.
class KeptMarkerHandler final : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // The owner's palette gives the colour of markers whose text has none of its own.
    explicit KeptMarkerHandler(QWidget* owner);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

private:
    QWidget* owner;
};
