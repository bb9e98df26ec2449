#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Layouts are given in twips (1440 to the inch); widgets want device-independent pixels.
namespace twips {

// Logical pixels per inch of the primary screen (96 when there is none).
double dpiX();
double dpiY();

// Unrounded, for range checks; widgets take the rounded forms below.
double exactPixelsX(double twips);
double exactPixelsY(double twips);
int toPixelsX(double twips);
int toPixelsY(double twips);
double fromPixelsX(int pixels);
double fromPixelsY(int pixels);
QRect toPixels(double left, double top, double width, double height);

} // namespace twips
