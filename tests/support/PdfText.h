/*
 * Runs poppler's command-line tools on a PDF and turns their output into values that a test can
 * compare. read() takes the page and word tags in the order they come, so each word goes to the
 * page opened last. pageCount() asks a second tool, which gives an independent figure to hold
 * against the size of read()'s result.
 */
#pragma once

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// A PDF file read back with poppler's pdftotext -bbox: each page's size and its words with
// their boxes, in points from the paper's top-left corner.
namespace pdftext {

struct Word
{
    QString text;
    QRectF box;
};

struct Page
{
    QSizeF size;
    std::vector<Word> words;

    QString text() const
    {
        // Line ends are not kept: a phrase wrapped over two lines is still found by has(), while
        // find() compares whole words only.
        QStringList all;
        for (const Word& w : words)
            all << w.text;
        return all.join(u' ');
    }
    bool has(const QString& phrase) const { return text().contains(phrase); }
    const Word* find(const QString& word) const
    {
        for (const Word& w : words) {
            if (w.text == word)
                return &w;
        }
        return nullptr;
    }
};

inline QString unescape(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Ampersands are restored last: done first, an escaped ampersand followed by "lt;" would form
    // a new entity and be unescaped twice.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// Empty when the file is not a PDF poppler can read.
inline std::vector<Page> read(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // A tool that cannot be started also makes waitForFinished() return false, so it gives the
    // same empty result.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // One pattern matches both tags: groups 1 and 2 are filled for a page, 3 to 7 for a word, and
    // an empty group 1 tells them apart.
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.]+)\" "
                       "yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<Page> pages;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
            continue;
        }
        if (pages.empty())
            continue;
        const QRectF box(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                         QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()));
        pages.back().words.push_back({unescape(m.captured(7)), box});
    }
    return pages;
}

// The page count that pdfinfo reports; -1 when it cannot read the file.
inline int pageCount(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    static const QRegularExpression pagesLine(QStringLiteral("^Pages:\\s+(\\d+)"),
                                              QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m =
        pagesLine.match(QString::fromUtf8(process.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace pdftext
