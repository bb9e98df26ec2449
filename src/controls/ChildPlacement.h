#pragma once

#include <QSize>

class QMdiArea;
class QMdiSubWindow;

// Where a new child window first appears: a step down and right of the one opened before it,
// as desktop MDI hosts cascade them, at the size given (clipped to the area).
void placeNewChild(QMdiArea& area, QMdiSubWindow& child, QSize size);
