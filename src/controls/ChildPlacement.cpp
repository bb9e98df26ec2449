#include "ChildPlacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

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
