#pragma once

#include <QTextFormat>
#include <QtMath>

namespace rtf {

// QTextDocument lengths are pixels at 96 dpi; RTF's are twips, 1440 to the inch.
constexpr int twipsPerPixel = 15;

inline int twipsFromPixels(qreal pixels)
{
    return qRound(pixels * twipsPerPixel);
}

// Hidden text (\v) has no QTextCharFormat property of its own.
constexpr int hiddenTextProperty = QTextFormat::UserProperty + 0x52;

} // namespace rtf
