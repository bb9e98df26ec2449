/*
 * Converts between \levelnfc numbers and Qt list styles by searching one table in either
 * direction, so a pair added there works both ways.
 */
#include "RtfListNumbers.h"

#include <array>
#include <utility>

namespace rtf {
namespace {

constexpr std::array<std::pair<int, QTextListFormat::Style>, 5> numberFormats = {{
    {0, QTextListFormat::ListDecimal},
    {1, QTextListFormat::ListUpperRoman},
    {2, QTextListFormat::ListLowerRoman},
    {3, QTextListFormat::ListUpperAlpha},
    {4, QTextListFormat::ListLowerAlpha},
}};

} // namespace

QTextListFormat::Style listStyleForNumberFormat(int nfc)
{
    for (const auto& [number, style] : numberFormats) {
        if (number == nfc)
            return style;
    }
    return QTextListFormat::ListDisc;
}

int numberFormatForListStyle(QTextListFormat::Style style)
{
    for (const auto& [number, listStyle] : numberFormats) {
        if (listStyle == style)
            return number;
    }
    // Disc, circle and square all end here as 23, which reads back as a disc.
    return bulletNumberFormat;
}

} // namespace rtf
