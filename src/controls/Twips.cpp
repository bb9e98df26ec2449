/*
 * Converts between twips and pixels at the primary screen's logical resolution, which is asked for
 * anew on each call.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace twips {
namespace {
constexpr double TwipsPerInch = 1440.0;

double screenDpi(bool horizontal)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96.0;
}

int round(double v)
{
    // Halves round away from zero. At 96 dpi a pixel is 15 twips, so 100 twips (6.67) give 7
    // pixels, which convert back to 105.
    return static_cast<int>(std::lround(v));
}
} // namespace

double dpiX()
{
    return screenDpi(true);
}
double dpiY()
{
    return screenDpi(false);
}
double exactPixelsX(double t)
{
    return t * dpiX() / TwipsPerInch;
}
double exactPixelsY(double t)
{
    return t * dpiY() / TwipsPerInch;
}
int toPixelsX(double t)
{
    return round(exactPixelsX(t));
}
int toPixelsY(double t)
{
    return round(exactPixelsY(t));
}
double fromPixelsX(int px)
{
    return px * TwipsPerInch / dpiX();
}
double fromPixelsY(int px)
{
    return px * TwipsPerInch / dpiY();
}

QRect toPixels(double left, double top, double width, double height)
{
    // Each value is rounded by itself: at 96 dpi, left 100 and width 100 end at pixel 14, though
    // 200 twips alone round to 13.
    return QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

} // namespace twips
