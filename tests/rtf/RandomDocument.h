/*
 * Fills a QTextDocument with random paragraphs, lists, tables, images and links, and names
 * alignments for the tests. One call walks a cursor through the document and leaves each new
 * paragraph as runs, a list or a table, with helpers drawing the words and formats. The helpers
 * share one generator, so adding, removing or moving a single draw changes what is built after it
 * from the same seed.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <array>

// The horizontal alignment of a paragraph or table as the tests name it.
inline QString alignmentName(Qt::Alignment a)
{
    // Left is what remains after the three tests, so a value with vertical flags alone counts as
    // left.
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("centre");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// Builds random documents for the round-trip and interoperability tests, reproducibly from a seed.
class RandomDocument
{
public:
    // allFormatting also limits word() to the first 8 of its 16 pieces. Images, links, lists and
    // tables do not depend on it.
    struct Options
    {
        bool allFormatting = true; // else only bold, italic, underline and alignment
        bool tables = true;
        bool images = true;
        bool links = true;
        bool lists = true;
        bool controlCharacters = true; // tabs, line breaks, special spaces and hyphens
    };

    RandomDocument(quint32 seed, Options choices) : random(seed), options(choices) {}

    void fill(QTextDocument& doc)
    {
        doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        QTextCursor cursor(&doc);
        cursor.beginEditBlock();
        const int paragraphs = 3 + int(random.bounded(10));
        for (int p = 0; p < paragraphs; ++p) {
            // An empty document already has one block. The first paragraph takes it over, since
            // inserting one would leave an empty paragraph in front.
            if (p > 0)
                cursor.insertBlock(blockFormat());
            else
                cursor.setBlockFormat(blockFormat());
            // Tables and lists get one chance in ten each. With tables turned off a 0 falls
            // through to plain runs, and so does a 1 without lists.
            const int kind = int(random.bounded(10));
            if (options.tables && kind == 0) {
                insertTable(cursor, 1);
            } else if (options.lists && kind == 1) {
                insertList(cursor);
            } else {
                insertRuns(cursor, doc);
            }
        }
        cursor.endEditBlock();
    }

private:
    QString word()
    {
        // The order matters, as simple documents draw from the first 8. Those end with two
        // characters beyond U+FFFF, which take two UTF-16 units each in a QString. The backslash
        // and braces that follow are syntax in RTF and need escaping there.
        static const std::array<const char32_t*, 16> pieces = {U"plain",
                                                               U"Caf\u00E9",
                                                               U"\u20AC12",
                                                               U"\u201Cquoted\u201D",
                                                               U"\u041F\u0440\u0438",
                                                               U"\u65E5\u672C",
                                                               U"\U0001D504",
                                                               U"\U0001F600",
                                                               U"back\\slash",
                                                               U"{braced}",
                                                               U"na\u00EFve",
                                                               U"\u00FCber",
                                                               U"\u00DF",
                                                               U"\uFB01ne",
                                                               U"x",
                                                               U"1998"};
        // In a QTextDocument U+2028 breaks the line without ending the paragraph. The next three
        // are the no-break space, the soft hyphen and the non-breaking hyphen.
        static const std::array<const char32_t*, 6> controls = {U"\t",     U"\u2028", U"\u00A0",
                                                                U"\u00AD", U"\u2011", U" \t "};
        if (options.controlCharacters && random.bounded(8) == 0)
            return QString::fromUcs4(controls[random.bounded(int(controls.size()))]);
        const int limit = options.allFormatting ? int(pieces.size()) : 8;
        return QString::fromUcs4(pieces[random.bounded(limit)]);
    }

    QString text()
    {
        QString t = word();
        // 0 to 4 further words, so a text has 1 to 5 and is not empty.
        const int words = int(random.bounded(5));
        for (int i = 0; i < words; ++i)
            t += u' ' + word();
        return t;
    }

    // True once in inN on average; inN must be above 0.
    bool chance(int inN) { return random.bounded(inN) == 0; }

    QTextBlockFormat blockFormat()
    {
        static const std::array<Qt::Alignment, 4> alignments = {Qt::AlignLeft, Qt::AlignRight,
                                                                Qt::AlignHCenter, Qt::AlignJustify};
        QTextBlockFormat f;
        f.setAlignment(alignments[random.bounded(4)]);
        if (!options.allFormatting)
            return f;
        if (chance(3))
            f.setLeftMargin(random.bounded(6) * 8);
        if (chance(4))
            f.setRightMargin(random.bounded(6) * 8);
        // -2 to 3 steps of 12, so -24 to 36. A negative indent makes the first line hang out to
        // the left.
        if (chance(4))
            f.setTextIndent(random.bounded(-2, 4) * 12);
        if (chance(3))
            f.setTopMargin(random.bounded(4) * 4);
        if (chance(3))
            f.setBottomMargin(random.bounded(4) * 6);
        // Cases 3 to 5 set no line height, so about half the paragraphs get one: 150 per cent, a
        // fixed 16 to 25, or at least 14 to 23.
        switch (random.bounded(6)) {
        case 0:
            f.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
            break;
        case 1:
            f.setLineHeight(16 + random.bounded(10), QTextBlockFormat::FixedHeight);
            break;
        case 2:
            f.setLineHeight(14 + random.bounded(10), QTextBlockFormat::MinimumHeight);
            break;
        default:
            break;
        }
        if (chance(12))
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        return f;
    }

    QTextCharFormat charFormat()
    {
        static const std::array<const char*, 3> families = {"DejaVu Sans", "DejaVu Serif",
                                                            "Liberation Mono"};
        // RTF counts font sizes in half points, so 10.5 becomes 21 there.
        static const std::array<qreal, 6> sizes = {8, 9, 10.5, 12, 14, 20};
        static const std::array<QRgb, 4> colours = {0xFF0000, 0x00AA00, 0x0000FF, 0x804020};
        QTextCharFormat f;
        if (chance(3))
            f.setFontWeight(QFont::Bold);
        if (chance(3))
            f.setFontItalic(true);
        if (chance(3))
            f.setFontUnderline(true);
        if (!options.allFormatting)
            return f;
        if (chance(6))
            f.setFontStrikeOut(true);
        // Both are values of one property, so the inner draw picks one of them with even odds.
        if (chance(8))
            f.setVerticalAlignment(chance(2) ? QTextCharFormat::AlignSuperScript
                                             : QTextCharFormat::AlignSubScript);
        if (chance(3))
            f.setFontFamilies({QString::fromLatin1(families[random.bounded(3)])});
        if (chance(2))
            f.setFontPointSize(sizes[random.bounded(int(sizes.size()))]);
        if (chance(4))
            f.setForeground(QColor::fromRgb(colours[random.bounded(4)]));
        // Drawn from the same colours as the text, so the two may coincide.
        if (chance(6))
            f.setBackground(QColor::fromRgb(colours[random.bounded(4)]));
        if (chance(10))
            f.setFontCapitalization(chance(2) ? QFont::AllUppercase : QFont::SmallCaps);
        return f;
    }

    void insertRuns(QTextCursor& cursor, QTextDocument& doc)
    {
        // 0 to 5 runs; with 0 the paragraph stays empty.
        const int runs = int(random.bounded(6));
        for (int r = 0; r < runs; ++r) {
            QTextCharFormat f = charFormat();
            // An image takes the place of the run's text and gets its character format, but no
            // link.
            if (options.images && chance(10)) {
                insertImage(cursor, doc, f);
                continue;
            }
            if (options.links && chance(8)) {
                f.setAnchor(true);
                // One link in four points inside the document, to mark0 up to mark8.
                f.setAnchorHref(
                    chance(4)
                        ? QStringLiteral("#mark%1").arg(random.bounded(9))
                        : QStringLiteral("https://example.org/p?id=%1").arg(random.bounded(1000)));
            }
            cursor.insertText(text(), f);
        }
    }

    void insertImage(QTextCursor& cursor, QTextDocument& doc, const QTextCharFormat& base)
    {
        // The counter gives each picture a resource name of its own, by which the image format
        // finds it in the document.
        const QString name = QStringLiteral("picture%1").arg(++imageCount);
        QImage image(1 + int(random.bounded(6)), 1 + int(random.bounded(6)), QImage::Format_ARGB32);
        image.fill(QColor::fromRgb(random.generate() | 0xFF000000u));
        // A corner of another colour lets a mirrored or turned picture be told from the original,
        // if it has more than one pixel.
        image.setPixel(0, 0, 0xFF123456);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.merge(base);
        f.setName(name);
        // The shown size, 10 to 59 each way, is independent of the pixels, so the picture may be
        // stretched.
        if (chance(2)) {
            f.setWidth(10 + random.bounded(50));
            f.setHeight(10 + random.bounded(50));
        }
        // Two copies in a row have equal formats, so Qt may hold them as one text fragment with
        // two object characters.
        const int copies = 1 + int(random.bounded(2));
        for (int i = 0; i < copies; ++i)
            cursor.insertImage(f);
    }

    void insertList(QTextCursor& cursor)
    {
        static const std::array<QTextListFormat::Style, 5> styles = {
            QTextListFormat::ListDisc, QTextListFormat::ListDecimal,
            QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperRoman,
            QTextListFormat::ListLowerRoman};
        QTextListFormat f;
        f.setStyle(styles[random.bounded(int(styles.size()))]);
        f.setIndent(1 + int(random.bounded(3)));
        // This inserts a new block for the first item, so the paragraph that fill() began stays
        // empty before the list.
        cursor.insertList(f);
        cursor.insertText(text(), charFormat());
        const int items = int(random.bounded(3));
        for (int i = 0; i < items; ++i) {
            // Without a format of its own the new block takes over the current one's, and with it
            // the membership of the list. fill() passes a fresh format for the next paragraph,
            // which ends the list.
            cursor.insertBlock();
            cursor.insertText(text(), charFormat());
        }
    }

    void insertTable(QTextCursor& cursor, int depth)
    {
        const int rows = 1 + int(random.bounded(3));
        const int columns = 1 + int(random.bounded(3));
        QTextTableFormat format;
        QList<QTextLength> widths;
        // One fixed width for each column, 40 to 112 in steps of 8.
        for (int c = 0; c < columns; ++c)
            widths.append(QTextLength(QTextLength::FixedLength, 40 + random.bounded(10) * 8));
        format.setColumnWidthConstraints(widths);
        QTextTable* table = cursor.insertTable(rows, columns, format);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
                // fill() starts at depth 1, so a table may hold tables but those hold none. A
                // nested table takes the place of the cell's text.
                if (depth < 2 && chance(8)) {
                    insertTable(cell, depth + 1);
                    continue;
                }
                cell.insertText(text(), charFormat());
                if (chance(4)) {
                    cell.insertBlock(blockFormat());
                    cell.insertText(text(), charFormat());
                }
            }
        }
        // Merging comes after filling, as cellAt() on a covered position would return the merged
        // cell again. With at least two columns a span of 2 fits, and a draw of 1 by 1 merges
        // nothing.
        if (rows > 1 && columns > 1 && chance(2))
            table->mergeCells(0, 0, 1 + int(random.bounded(rows)), 1 + int(random.bounded(2)));
        // Qt leaves the cursor in the first cell after inserting a table. Going to the last cell
        // and one block on brings it behind the table, or the next paragraph would land inside.
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
    }

    QRandomGenerator random;
    Options options;
    int imageCount = 0;
};
