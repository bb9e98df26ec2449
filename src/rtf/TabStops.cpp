/*
 * Keeps a paragraph's tab stops as a sorted list, moves them onto a Qt block format and turns them
 * back into RTF control words. The leaders travel in a string property that runs parallel to Qt's
 * tab list, so setTabStops and tabStopControls depend on the same index.
 */
#include "TabStops.h"

#include "RtfEscape.h"
#include "RtfUnits.h"

#include <QTextBlockFormat>

#include <algorithm>

namespace rtf {
namespace {

struct Leader
{
    char16_t code;
    const char* control;
};

constexpr Leader leaders[] = {{u'.', "\\tldot"}, {u'-', "\\tlhyph"}, {u'_', "\\tlul"},
                              {u't', "\\tlth"},  {u'=', "\\tleq"},   {u'm', "\\tlmdot"}};

} // namespace

void addTabStop(std::vector<TabStop>& stops, const TabStop& stop)
{
    const auto at =
        std::lower_bound(stops.begin(), stops.end(), stop, [](const TabStop& a, const TabStop& b) {
            return a.position < b.position;
        });
    // A stop at an occupied position replaces the old one even when the list is full, since the
    // limit guards growth alone.
    if (at != stops.end() && at->position == stop.position)
        *at = stop;
    else if (stops.size() < maxTabStops)
        stops.insert(at, stop);
}

void setTabStops(QTextBlockFormat& format, const std::vector<TabStop>& stops)
{
    if (stops.empty())
        return;
    QList<QTextOption::Tab> tabs;
    QString leaderCodes;
    for (const TabStop& stop : stops) {
        // The qreal divisor keeps fractions: 100 twips become 6.67 pixels, not 6.
        tabs << QTextOption::Tab(stop.position / qreal(twipsPerPixel), stop.type,
                                 stop.type == QTextOption::DelimiterTab ? QChar(u'.') : QChar());
        leaderCodes += QChar(stop.leader);
    }
    format.setTabPositions(tabs);
    if (!leaderCodes.trimmed().isEmpty())
        format.setProperty(tabLeadersProperty, leaderCodes);
}

QByteArray tabStopControls(const QTextBlockFormat& format)
{
    QByteArray out;
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    const QString leaderCodes = format.stringProperty(tabLeadersProperty);
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        // A missing or short leader string reads as a space, which matches no table entry and so
        // writes no leader.
        const char16_t code = i < leaderCodes.size() ? leaderCodes[i].unicode() : u' ';
        for (const Leader& l : leaders) {
            if (l.code == code)
                out.append(l.control);
        }
        switch (tabs[i].type) {
        case QTextOption::RightTab:
            out.append("\\tqr");
            break;
        case QTextOption::CenterTab:
            out.append("\\tqc");
            break;
        case QTextOption::DelimiterTab:
            out.append("\\tqdec");
            break;
        case QTextOption::LeftTab:
            break;
        }
        // The position comes last because in RTF it ends the stop that the leader and alignment
        // words before it describe.
        appendControl(out, "\\tx", twipsFromPixels(tabs[i].position));
    }
    return out;
}

} // namespace rtf
