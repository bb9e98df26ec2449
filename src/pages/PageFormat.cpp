#include "PageFormat.h"

#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <utility>

namespace pages {
namespace {

constexpr int minPaper = 1440;       // one inch
constexpr int maxPaper = 1440 * 200; // beyond any real paper, PDF's own limit included
constexpr int minText = 720;         // the narrowest text column worth printing

bool sensiblePaper(int length)
{
    return length >= minPaper && length <= maxPaper;
}

bool sensibleLength(int length, int paper)
{
    return length >= 0 && length < paper;
}

void warn(QStringList* warnings, const QString& text)
{
    if (warnings)
        warnings->append(text);
}

QString roman(int n, bool upper)
{
    static constexpr std::pair<int, const char*> digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString out;
    for (const auto& [value, text] : digits) {
        for (; n >= value; n -= value)
            out += QLatin1String(text);
    }
    return upper ? out.toUpper() : out;
}

} // namespace

rtf::PageGeometry checkedGeometry(const rtf::PageGeometry& page, QStringList* warnings)
{
    const rtf::PageGeometry defaults;
    rtf::PageGeometry g = page;
    if (!sensiblePaper(g.paperWidth) || !sensiblePaper(g.paperHeight)) {
        warn(warnings, QStringLiteral("paper size %1 x %2 twips makes no sense; using Letter")
                           .arg(g.paperWidth)
                           .arg(g.paperHeight));
        g.paperWidth = defaults.paperWidth;
        g.paperHeight = defaults.paperHeight;
    }
    if (g.landscape && g.paperWidth < g.paperHeight)
        std::swap(g.paperWidth, g.paperHeight);
    g.landscape = g.paperWidth > g.paperHeight;

    const int fallbackH = std::min(defaultMargin, g.paperWidth / 4);
    const int fallbackV = std::min(defaultMargin, g.paperHeight / 4);
    const bool horizontalOk =
        sensibleLength(g.marginLeft, g.paperWidth) && sensibleLength(g.marginRight, g.paperWidth) &&
        sensibleLength(g.gutter, g.paperWidth) &&
        qint64(g.marginLeft) + g.marginRight + g.gutter <= qint64(g.paperWidth) - minText;
    if (!horizontalOk) {
        warn(warnings, QStringLiteral("left and right margins %1 and %2 twips (gutter %3) leave "
                                      "no room on the paper; using %4")
                           .arg(g.marginLeft)
                           .arg(g.marginRight)
                           .arg(g.gutter)
                           .arg(fallbackH));
        g.marginLeft = g.marginRight = fallbackH;
        g.gutter = 0;
    }
    const bool verticalOk = sensibleLength(g.marginTop, g.paperHeight) &&
                            sensibleLength(g.marginBottom, g.paperHeight) &&
                            qint64(g.marginTop) + g.marginBottom <= qint64(g.paperHeight) - minText;
    if (!verticalOk) {
        warn(warnings, QStringLiteral("top and bottom margins %1 and %2 twips leave no room on "
                                      "the paper; using %3")
                           .arg(g.marginTop)
                           .arg(g.marginBottom)
                           .arg(fallbackV));
        g.marginTop = g.marginBottom = fallbackV;
    }
    if (!sensibleLength(g.headerDistance, g.paperHeight / 2)) {
        warn(warnings, QStringLiteral("header distance %1 twips makes no sense; using %2")
                           .arg(g.headerDistance)
                           .arg(std::min(defaults.headerDistance, g.marginTop)));
        g.headerDistance = std::min(defaults.headerDistance, g.marginTop);
    }
    if (!sensibleLength(g.footerDistance, g.paperHeight / 2)) {
        warn(warnings, QStringLiteral("footer distance %1 twips makes no sense; using %2")
                           .arg(g.footerDistance)
                           .arg(std::min(defaults.footerDistance, g.marginBottom)));
        g.footerDistance = std::min(defaults.footerDistance, g.marginBottom);
    }
    g.columns = std::max(1, g.columns);
    return g;
}

QPageLayout paperLayout(const rtf::PageGeometry& page)
{
    const QSizeF portrait(std::min(page.paperWidth, page.paperHeight) / 20.0,
                          std::max(page.paperWidth, page.paperHeight) / 20.0);
    QPageLayout layout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                       page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

rtf::PageGeometry withPaper(rtf::PageGeometry page, const QPageLayout& paper)
{
    const QSizeF points = paper.fullRect(QPageLayout::Point).size();
    page.paperWidth = qRound(points.width() * 20);
    page.paperHeight = qRound(points.height() * 20);
    page.landscape = paper.orientation() == QPageLayout::Landscape;
    return page;
}

QString formatNumber(int n, rtf::NumberFormat format)
{
    using F = rtf::NumberFormat;
    // Beyond a few repetitions letters and marks stop being readable (and cost memory).
    const bool repeats =
        format == F::UpperLetter || format == F::LowerLetter || format == F::Chicago;
    if (n <= 0 || (repeats && n > 26 * 4))
        format = F::Decimal;
    switch (format) {
    case F::Decimal:
        return QString::number(n);
    case F::UpperRoman:
    case F::LowerRoman:
        return n < 4000 ? roman(n, format == F::UpperRoman) : QString::number(n);
    case F::UpperLetter:
    case F::LowerLetter: {
        // a … z, then aa … zz, as word processors count
        const QChar letter(char16_t((format == F::UpperLetter ? u'A' : u'a') + (n - 1) % 26));
        return QString((n - 1) / 26 + 1, letter);
    }
    case F::Chicago: {
        static constexpr char16_t marks[] = {u'*', u'\u2020', u'\u2021', u'\u00a7'};
        return QString((n - 1) / 4 + 1, QChar(marks[(n - 1) % 4]));
    }
    }
    return QString::number(n);
}

} // namespace pages
