#pragma once

#include <QtMath>

namespace rtf {

// QTextDocument lengths are pixels at 96 dpi; RTF's are twips, 1440 to the inch.
constexpr int twipsPerPixel = 15;

inline int twipsFromPixels(qreal pixels)
{
    return qRound(pixels * twipsPerPixel);
}

inline double pixelsFromTwips(double twips)
{
    return twips / twipsPerPixel;
}

} // namespace rtf
