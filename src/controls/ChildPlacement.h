#pragma once

#include <QSize>

class QMdiArea;
class QMdiSubWindow;

// The size a new child window gets: three quarters of the client area, as desktop MDI hosts
// give it, and never less than 3000 × 2000 twips.
QSize newChildSize(const QMdiArea& area);

// Where a new child window first appears: a step down and right of the one opened before it,
// as desktop MDI hosts cascade them, at the size given (clipped to the area).
void placeNewChild(QMdiArea& area, QMdiSubWindow& child, QSize size);

// Cascades the child windows. Each keeps its own size (a maximised or minimised one the size a
// new child gets), made smaller where it would reach past the area's right or bottom edge, but
// not below the smallest size a new child gets.
void cascadeChildren(QMdiArea& area);
