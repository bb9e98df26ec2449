#pragma once

#include <QTextListFormat>

namespace rtf {

// A list level's \levelnfc number format and the list style it stands for, both ways: 0
// decimal, 1 upper roman, 2 lower roman, 3 upper letter, 4 lower letter; every other format reads
// as a disc, and every other style is written as a bullet.
constexpr int bulletNumberFormat = 23;

QTextListFormat::Style listStyleForNumberFormat(int nfc);
int numberFormatForListStyle(QTextListFormat::Style style);

} // namespace rtf
