#pragma once

#include <QByteArray>
#include <QTextFormat>
#include <QTextOption>

#include <vector>

class QTextBlockFormat;

// Tab stops: the reader puts them in QTextBlockFormat::tabPositions() (positions in pixels,
// 15 twips each); the leader of each, which Qt cannot draw, is kept beside them so that the
// writer puts it back.
namespace rtf {

// On a block format: QString, one character per tab position: ' ' none, '.' \tldot,
// '-' \tlhyph, '_' \tlul, 't' \tlth, '=' \tleq, 'm' \tlmdot. Absent when no stop has one.
constexpr int tabLeadersProperty = QTextFormat::UserProperty + 0x200;

struct TabStop
{
    int position = 0; // twips
    QTextOption::TabType type = QTextOption::LeftTab;
    char16_t leader = u' ';

    bool operator==(const TabStop&) const = default;
};

// Word processors allow 64 stops in a paragraph; more are dropped.
constexpr std::size_t maxTabStops = 64;

// Adds the stop in position order; one at the same position is replaced.
void addTabStop(std::vector<TabStop>& stops, const TabStop& stop);

void setTabStops(QTextBlockFormat& format, const std::vector<TabStop>& stops);

// The format's tab stops as RTF: \tldot\tqr\tx2880 …
QByteArray tabStopControls(const QTextBlockFormat& format);

} // namespace rtf
