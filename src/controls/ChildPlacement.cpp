#include "ChildPlacement.h"

#include "Twips.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace {
QSize smallestChild()
{
    return QSize(twips::toPixelsX(3000), twips::toPixelsY(2000));
}
} // namespace

QSize newChildSize(const QMdiArea& area)
{
    // Before the main window is first shown the area has no size of its own yet.
    const QSize room = area.isVisible() ? area.viewport()->size() : area.window()->size();
    return QSize(room.width() * 3 / 4, room.height() * 3 / 4).expandedTo(smallestChild());
}

void placeNewChild(QMdiArea& area, QMdiSubWindow& child, QSize size)
{
    const QSize room = area.viewport()->size();
    const int step = child.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &child);
    const int others = int(area.subWindowList().size()) - 1;
    // Start again at the top left once the cascade would leave too little of the window in view.
    const int places =
        std::max(1, std::min((room.width() - size.width() / 2) / std::max(1, step),
                             (room.height() - size.height() / 2) / std::max(1, step)));
    const int offset = (std::max(0, others) % places) * step;
    child.resize(size);
    child.move(offset, offset);
}

void cascadeChildren(QMdiArea& area)
{
    // Qt's cascade gives every window its size hint, which a window without a layout does not
    // have: it would shrink them all to a bare title bar.
    QHash<QMdiSubWindow*, QSize> sizes;
    for (QMdiSubWindow* sub : area.subWindowList()) {
        const bool ownSize = !sub->isMaximized() && !sub->isMinimized() && !sub->isShaded();
        sizes.insert(sub, ownSize ? sub->size() : newChildSize(area));
    }
    area.cascadeSubWindows();
    const QSize room = area.viewport()->size();
    const QSize smallest = smallestChild().boundedTo(room);
    for (QMdiSubWindow* sub : area.subWindowList()) {
        if (sub->isMinimized() || !sizes.contains(sub))
            continue;
        const QSize toEdges(room.width() - sub->x(), room.height() - sub->y());
        sub->resize(sizes.value(sub).boundedTo(toEdges.expandedTo(smallest)));
    }
}
